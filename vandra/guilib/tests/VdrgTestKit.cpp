/*
 * Drives the program's dialogs as a user would and turns commands, reports and icons into values
 * that tests can compare. The dialog helpers hand guitest::WhenOpened a handler before the click
 * that opens the window, because that click doesn't return while a modal dialog is up. WithOptions
 * and ProcessErrors make the click themselves; AnswerFolderEntry and WhenProcessEnds only prepare
 * for the caller's next action and so must be called before it.
 */
#include "VdrgTestKit.h"

#include "base/WPQ_Style.h"
#include "dialogs/ZRK_InputDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QAbstractSpinBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>

namespace vdrgtest
{

// The members dir and scope are declared before the configurations, so the scratch home is in
// force by the time these calls read anything. config has to be loaded first, since user is set up
// from it.
Configs::Configs()
{
    EXPECT_TRUE(config.Init("vandrag") && config.LoadConfig());
    EXPECT_TRUE(user.Init(&config, "") && user.LoadConfig(&config));
}

// Returns null when the list is empty; the pointer is to the configuration's own command, so
// changes through it reach user.
ZRK_ClsCommand* Configs::Command()
{
    auto* head = user.GetCommandList()->GetHead();
    return head ? head->GetValue() : nullptr;
}

// Serializes into a new object with a fixed name, so two images differ only by what the commands
// themselves write.
std::vector<uint8_t> Image(ZRK_ClsCommand& command)
{
    ZRK_ConfigObj object("ClsCommand");
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    EXPECT_TRUE(command.Serialize(&object) && object.SaveToBuffer(bytes, &err)) << err;
    return bytes;
}

// The handler may hold action by reference because click returns only after the options dialog has
// closed.
void WithOptions(ZRK_ClsDlg* dialog, const std::function<void(ZRK_ClsCommandDlg*)>& action)
{
    guitest::WhenOpened([&](QWidget* top) {
        auto* options = qobject_cast<ZRK_ClsCommandDlg*>(top);
        ASSERT_NE(options, nullptr) << "the options dialog opened";
        action(options);
    });
    dialog->GetOptionsButton()->click();
}

// Looks for name in column 1 of the top-level rows only.
void ShowPage(ZRK_ClsCommandDlg* dialog, const char* name)
{
    QTreeWidget* tree = dialog->GetPageTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->text(1) != name) continue;
        QRect area = tree->visualItemRect(row);
        // visualItemRect is in the coordinates of the viewport, so the click has to go there and
        // not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
        return;
    }
    ADD_FAILURE() << "no page " << name;
}

// Selects the old text, deletes it and types the new one. A spin box passes the keys on to the
// line edit inside it, which is why target changes.
void Retype(QWidget* field, const QString& text)
{
    QWidget* target = field;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        spin->selectAll();
        target = spin->findChild<QLineEdit*>();
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->selectAll();
    }
    // The separate Delete empties the field even when text is empty and nothing is typed after it.
    QTest::keyClick(target, Qt::Key_Delete);
    guitest::TypeText(target, text);
    // A spin box takes a typed number when it loses the focus (or on Enter).
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->interpretText();
}

// path is captured by value, as this function has returned long before the dialog opens.
void AnswerFolderEntry(const QString& path)
{
    guitest::WhenOpened([path](QWidget* top) {
        auto* entry = qobject_cast<ZRK_InputDlg*>(top);
        ASSERT_NE(entry, nullptr) << "the folder entry opened";
        Retype(entry->GetEntry(), path);
        guitest::Ok(entry)->click();
    });
}

// The environment variable VANDRA_SOURCE_DIR must be set, since a std::string can't be made from
// null. Error output is merged into the lines, so a reader that fails shows its message in the
// comparison.
std::vector<std::string> ReadReport(const std::string& file, const char* kind)
{
    const std::string script = std::string(getenv("VANDRA_SOURCE_DIR")) + "/vandra/guilib/tests/report_text.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "' " + kind + " 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return lines;
    char buffer[8192];
    while (fgets(buffer, sizeof buffer, p)) {
        lines.emplace_back(buffer);
        // fgets keeps the newline; the check leaves a last line without one whole.
        if (!lines.back().empty() && lines.back().back() == '\n') lines.back().pop_back();
    }
    pclose(p);
    return lines;
}

// Accepts the dialog even when an ASSERT inside action has failed, so the dialog doesn't stay
// open.
void Drive(QDialog* dialog, const std::function<void()>& action)
{
    guitest::ExecWith(
        dialog,
        [&](QDialog*) {
            action();
            dialog->accept();
        },
        30000);
}

// Copies check, because it runs after this function has returned. If no "Close" button appears in
// time, the handler stops before check and before the click.
void WhenProcessEnds(const std::function<void(ZRK_ProcessDlg*)>& check)
{
    guitest::WhenOpened(
        [check](QWidget* top) {
            auto* process = qobject_cast<ZRK_ProcessDlg*>(top);
            ASSERT_NE(process, nullptr);
            // Its Stop button says "Close" once the outcome is shown.
            QPushButton* close = nullptr;
            ASSERT_TRUE(guitest::WaitFor(
                [&] {
                    for (QPushButton* b : process->findChildren<QPushButton*>())
                        if (b->text() == "Close") close = b;
                    return close != nullptr;
                },
                10000));
            if (check) check(process);
            close->click();
        },
        15000);
}

// The cells come out row by row in one flat list: with 3 columns, row 1 column 2 is at index 5.
QStringList ProcessErrors(ZRK_ProcessDlg* process)
{
    QStringList texts;
    guitest::WhenOpened([&](QWidget* top) {
        auto* log = qobject_cast<ZRK_ProcessLogDlg*>(top);
        ASSERT_NE(log, nullptr);
        for (int i = 0; i < log->GetList()->topLevelItemCount(); ++i)
            for (int c = 0; c < log->GetList()->columnCount(); ++c)
                texts << log->GetList()->topLevelItem(i)->text(c);
        // Closes the log so that the click below can return with texts filled.
        log->reject();
    });
    guitest::Labelled<QPushButton>(process, "View Errors ...")->click();
    return texts;
}

// A fixed size and pixel format are needed because images in different formats don't compare as
// equal.
QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Falls back when the factory reports failure or leaves the pointer null. Both results go through
// IconImage, so they can be compared with the icon of a row.
QImage TypeIcon(ZRK_PixmapFactory* factory, const std::string& path)
{
    ZRK_Pixmap* picture = nullptr;
    if (factory->CreateFileTypeIconSmall(path.c_str(), &picture) && picture)
        return IconImage(QIcon(QPixmap::fromImage(picture->GetImage())));
    return IconImage(WPQ_Style::Icon("file_16px.png"));
}

} // namespace vdrgtest
