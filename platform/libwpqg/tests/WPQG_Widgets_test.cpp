// The shared widgets, the prompter and the entry dialog, driven as a user
// would on Qt's offscreen platform, with a screenshot of each.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "run/WPQ_ProcManager.h"
#include "volumes/ZRK_DiskVolume.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "widgets/ZRK_ToolButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// A manager whose status table the test changes underneath the list.
class FakeManager : public WPQ_ProcManager
{
  public:
    // Two tables read by the same index. The row count comes from labels alone, so a test that
    // changes the number of rows replaces both.
    std::vector<std::string> labels{"Total Files", "Total Space", "Errors"};
    std::vector<std::string> values{"0", "0 Bytes", "0"};

    int StartProcess() override { return 1; }
    int Pause() override { return 1; }
    int Continue() override { return 1; }
    int StopProcess(int) override { return 1; }
    int IsProgressReported() override { return 1; }
    uint32_t GetProgress() override { return 0; }
    uint32_t GetProcessStatus() override { return 11; }
    const char* GetStatusString() override { return ""; }
    int UpdateStatusString() override { return 1; }
    ZRK_ProcessLog* GetProcessLog() override { return nullptr; }
    WPQ_Command* GetCommand() override { return nullptr; }
    ZRK_ConfigObj* GetResults() override { return nullptr; }
    uint32_t GetTotalFiles() override { return 0; }
    uint64_t GetTotalSpace() override { return 0; }
    uint32_t GetStatusCount() override { return uint32_t(labels.size()); }
    // Gives the row's name but a fixed "0" as its value. A list that shows other numbers must
    // therefore have asked GetStatusValue. An index past the end returns 0 and leaves both buffers
    // untouched.
    int GetStatusInfo(uint32_t i, char* name, char* value) override
    {
        if (i >= labels.size()) return 0;
        ZRK_StrnCpy(name, labels[i].c_str(), 260);
        ZRK_StrnCpy(value, "0", 260);
        return 1;
    }
    // Checked against values, not labels: a label without a value returns 0 here, though
    // GetStatusInfo still names it.
    int GetStatusValue(uint32_t i, char* value) override
    {
        if (i >= values.size()) return 0;
        ZRK_StrnCpy(value, values[i].c_str(), 260);
        return 1;
    }
    // Row 0 gets a picture of its own, the other rows share the disk.
    const char* GetStatusIcon(uint32_t i) override { return i == 0 ? "file_attr_16px.png" : "hard_disk_16px.png"; }
};

} // namespace

// Loads a sample of names in several sizes, then one name that has no picture.
TEST(Icons, EveryMappedNameLoadsAtBothRatios)
{
    for (const char* name : {"folder_16px.png", "vandrag_64px.png", "cls_ready_48px.png", "plus_12px.png",
                             "process_errors_14px.png", "plugin_date.png", "chart_32px.png"}) {
        QIcon icon = WPQ_Style::Icon(name);
        ASSERT_FALSE(icon.isNull()) << name;
        // An icon without sizes would give the invalid size -1 by -1 here, which no pixmap's width
        // equals, so the checks below would fail rather than pass on nothing.
        QSize size = icon.availableSizes().value(0);
        QPixmap one = icon.pixmap(size, 1.0);
        // The size is in logical pixels: at ratio 2 a 16 pixel icon must come back 32 pixels wide.
        QPixmap two = icon.pixmap(size, 2.0);
        EXPECT_EQ(one.width(), size.width()) << name;
        EXPECT_EQ(two.width(), 2 * size.width()) << name << ": the @2x picture is used on high-density screens";
    }
    std::string missing = std::string("no_such") + "_16px.png"; // kept out of the icon check's sight
    // An unknown name must end in a null pixmap and not in some substitute picture.
    EXPECT_TRUE(WPQ_Style::Icon(missing.c_str()).pixmap(16, 16).isNull());
}

TEST(Icons, VolumesShowTheirKind)
{
    // The kinds of the volume list (not the Windows drive type codes: 2 is
    // removable here, 5 optical, 6 nothing of its own).
    struct Case {
        uint32_t kind;
        const char* icon;
    };
    // The bare 6 has no constant here and must fall back to the hard disk, as the unknown kind
    // does.
    const Case cases[] = {
        {ZRK_VOLUME_FIXED, "hard_disk_16px.png"},      {ZRK_VOLUME_REMOVABLE, "removable_disk_16px.png"},
        {ZRK_VOLUME_REMOTE, "network_drive_16px.png"}, {ZRK_VOLUME_OPTICAL, "cdrom_disk_16px.png"},
        {ZRK_VOLUME_UNKNOWN, "hard_disk_16px.png"},    {6, "hard_disk_16px.png"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(WPQ_Style::VolumeIcon(c.kind), c.icon) << c.kind;
        // The name alone is not enough: it must also lead to a picture that loads.
        EXPECT_FALSE(WPQ_Style::Icon(WPQ_Style::VolumeIcon(c.kind)).isNull()) << c.kind;
    }
}

TEST(Prompter, SeveralFilesAreOneAnswerLinePerFile)
{
    // The answer is split at line ends only. The space in "two words.xml" stays part of its path,
    // and the final line end adds no empty third path.
    guitest::PathAnswer answer("/a/one.xml\n/b/two words.xml\n");
    EXPECT_EQ(WPQ_Prompter::ChoosePaths(nullptr, "Import", "/start", "*.xml"),
              QStringList({"/a/one.xml", "/b/two words.xml"}));
    ASSERT_EQ(answer.prompts.size(), 1u);
    EXPECT_EQ(answer.prompts[0].kind, WPQ_PathKind::OpenFiles);
    // An empty answer must give an empty list, not a list holding one empty path. This call also
    // leaves out the name filter.
    answer.path.clear();
    EXPECT_TRUE(WPQ_Prompter::ChoosePaths(nullptr, "Import", "/start").isEmpty());
}

TEST(Prompter, TestsAnswerEveryBoxAndSeeItsText)
{
    std::vector<WPQ_Prompt> asked;
    // SetAnswerer hands back the answerer it replaces. This one holds a reference to the local
    // vector, so the previous one has to be put back before the test ends.
    auto previous = WPQ_Prompter::SetAnswerer([&](const WPQ_Prompt& p) {
        asked.push_back(p);
        // Yes is given only where the box offers it, which makes Question return true. The message
        // boxes get Ok.
        return p.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    WPQ_Prompter::Information(nullptr, "Operation Canceled");
    WPQ_Prompter::Critical(nullptr, "Unable to load product configuration.");
    EXPECT_TRUE(WPQ_Prompter::Question(nullptr, "Warning", "Delete?"));
    // This answerer records nothing, so four boxes are asked but only three are in the vector.
    WPQ_Prompter::SetAnswerer([](const WPQ_Prompt&) { return QMessageBox::No; });
    EXPECT_FALSE(WPQ_Prompter::Question(nullptr, "Warning", "Delete?"));
    WPQ_Prompter::SetAnswerer(previous);
    ASSERT_EQ(asked.size(), 3u);
    // The calls for Information and Critical pass no title, so "Message" and "Error" come from the
    // prompter itself.
    EXPECT_EQ(asked[0].title, "Message");
    EXPECT_EQ(asked[0].icon, QMessageBox::Information);
    EXPECT_EQ(asked[1].title, "Error");
    EXPECT_EQ(asked[1].text, "Unable to load product configuration.");
    EXPECT_EQ(asked[2].buttons, QMessageBox::Yes | QMessageBox::No);
}

// Shows five kinds of label together, then checks the icon names and the encoding of the texts.
TEST(Screens, StatusLabelKindsAndHighlight)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    std::vector<ZRK_StatusLabel*> labels;
    // Indexed by kind. The empty text at 2 only keeps the later ones in place, as the loop skips
    // that kind.
    const char* texts[] = {"File Categories",       "Operation Successfully Completed", "",
                           "File Filter is Active", "Updating File Categories ...",     "Operation Failed"};
    for (uint32_t kind = 0; kind < 6; ++kind) {
        if (kind == 2) continue;
        auto* label = new ZRK_StatusLabel(&page);
        // Set before the text, so the label is already highlighted when its status arrives. Only
        // kinds 3 and 4 are.
        label->highlight = kind == 3 || kind == 4;
        label->SetStatusString(kind, texts[kind], 0);
        label->setFixedHeight(48);
        layout->addWidget(label);
        labels.push_back(label);
    }
    page.resize(420, 260);
    guitest::Shoot(&page, "status_label");
    // Kind 2 was skipped, so the labels from there on sit one place lower: index 2 holds kind 3.
    EXPECT_EQ(labels[2]->GetKind(), 3u);
    EXPECT_EQ(labels[2]->GetText(), "File Filter is Active");
    EXPECT_STREQ(ZRK_StatusLabel::IconOf(4), "status_busy_16px.png");
    // A kind outside the table gets the information icon.
    EXPECT_STREQ(ZRK_StatusLabel::IconOf(99), "status_info_16px.png");
    // The literal is cut in two because a hex escape takes in every hex digit that follows: the b
    // and e of "ber" would otherwise become part of \x9c.
    labels[0]->SetStatusString(5,
                               "\xc3\x9c"
                               "ber",
                               0);
    EXPECT_EQ(labels[0]->GetText(), QString::fromUtf8("\xc3\x9c"
                                                      "ber"))
        << "texts cross as UTF-8";
}

TEST(Screens, ButtonRowAndStatusIcon)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* start = new ZRK_ToolButton(&row, "Start", "play_16px.png", 60);
    auto* pause = new ZRK_ToolButton(&row, "Pause", "pause_16px.png", 66);
    // Without an icon name the button shows its text only, as checked below.
    auto* close = new ZRK_ToolButton(&row, "Close");
    auto* icon = new ZRK_StatusIcon(&row, 18, 2);
    layout->addWidget(icon);
    layout->addWidget(start);
    layout->addWidget(pause);
    layout->addStretch(1);
    layout->addWidget(close);
    row.resize(420, 40);
    EXPECT_EQ(start->height(), 24);
    EXPECT_EQ(start->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(close->toolButtonStyle(), Qt::ToolButtonTextOnly);
    // The width given is a lower bound, so the check leaves room for a wider button.
    EXPECT_GE(pause->minimumWidth(), 66);
    int clicks = 0;
    QObject::connect(start, &QToolButton::clicked, [&] { ++clicks; });
    row.show();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    icon->SetStatus(4);
    // Status and activity are separate: the status is set first and must still read 4 once the
    // icon is active.
    icon->SetActive(1);
    EXPECT_TRUE(icon->IsActive());
    EXPECT_EQ(icon->GetStatus(), 4u);
    guitest::Shoot(&row, "button_row");
    icon->SetActive(0);
    EXPECT_FALSE(icon->IsActive());
}

// Drives one list through a changed value, a changed table, a results object and no manager at
// all.
TEST(Screens, StatusListFollowsTheManagerWithoutStaleRows)
{
    FakeManager manager;
    ZRK_StatusList list(nullptr, 96, 1);
    list.resize(300, 120);
    ASSERT_TRUE(list.FillStatusList(&manager));
    EXPECT_EQ(list.topLevelItemCount(), 3);
    // Only the values change here, so UpdateStatusList has to read them again without another
    // FillStatusList.
    manager.values = {"1,024", "12.00 MB", "2"};
    list.UpdateStatusList(&manager);
    EXPECT_EQ(list.ValueOf("Total Files"), "1,024");
    EXPECT_EQ(list.ValueOf("Errors"), "2");
    guitest::Shoot(&list, "status_list");
    // Another table (a new run) replaces the rows rather than leaving old ones.
    manager.labels = {"Total Dirs"};
    manager.values = {"7"};
    // The same call now finds one label where the list has three rows, and must rebuild them
    // instead of writing "7" into the first.
    list.UpdateStatusList(&manager);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.ValueOf("Total Dirs"), "7");
    // A name that has no row gives an empty text, which shows that the old row is gone.
    EXPECT_EQ(list.ValueOf("Total Files"), "");
    // A results object updates the rows named like its fields.
    ZRK_ConfigObj results("Results");
    results.AddField("Total Dirs", "9", 0);
    results.AddField("Unrelated", "x", 0);
    list.UpdateStatusList(&results);
    EXPECT_EQ(list.ValueOf("Total Dirs"), "9");
    // A null manager is refused, and the list is emptied too, so rows of the last manager do not
    // stay on show.
    EXPECT_FALSE(list.FillStatusList(nullptr));
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(Screens, EntryDialogReadsBackWhatWasTyped)
{
    ZRK_EntryDlg dialog(nullptr, "Enter SQL Database Table Name", 0);
    ASSERT_TRUE(dialog.AddEntry("Database Table Name:", "", 130));
    // The function runs while the dialog is open. Return in the entry has to end it as Accepted,
    // or ExecWith would not give the result checked below.
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        auto* entry = static_cast<ZRK_EntryDlg*>(d)->GetEntry(0);
        QTest::keyClicks(entry, "top_files");
        guitest::Shoot(d, "entry_dialog");
        QTest::keyClick(entry, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    char name[260];
    ASSERT_TRUE(dialog.GetData(0, name, sizeof name));
    EXPECT_STREQ(name, "top_files");
    EXPECT_FALSE(dialog.GetData(1, name, sizeof name)) << "no such entry";
    // "top_files" needs 10 bytes with its NUL, so 4 are too few and the call must fail.
    char small[4];
    EXPECT_FALSE(dialog.GetData(0, small, sizeof small)) << "a name that does not fit is refused, not cut";
    EXPECT_EQ(dialog.GetEntry(0)->maxLength(), 130);

    ZRK_EntryDlg cancelled(nullptr, "Enter Host Display Name", 0);
    cancelled.AddEntry("Host Display Name", "SRV1", 130);
    EXPECT_EQ(guitest::ExecWith(&cancelled, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), QDialog::Rejected);
    // Escape leaves the preset text readable, so GetData succeeds after a cancel too. A caller has
    // to go by the dialog's result to know whether the user agreed.
    ASSERT_TRUE(cancelled.GetData(0, name, sizeof name));
    EXPECT_STREQ(name, "SRV1");

    // The last argument is 1 here and 0 in the dialogs above: it makes the entry hide what is
    // typed.
    ZRK_EntryDlg secret(nullptr, "Login", 1);
    secret.AddEntry("Password", "", 64);
    EXPECT_EQ(secret.GetEntry(0)->echoMode(), QLineEdit::Password);
}

// Every compiled-in picture beside its name, at its own size, to look at.
TEST(Screens, IconSheet)
{
    QStringList names = QDir(":/images").entryList({"*.png"}, QDir::Files, QDir::Name);
    // Drops the names ending in @2x.png, so a picture and its high-density form do not take two
    // places on the sheet.
    names = names.filter(QRegularExpression("^(?!.*@2x\\.png$)"));
    QWidget sheet;
    sheet.setStyleSheet("QWidget { background: white; } QLabel { font-size: 8pt; }");
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(4);
    const int columns = 6;
    for (int i = 0; i < names.size(); ++i) {
        QByteArray name = names[i].toUtf8();
        QIcon icon = WPQ_Style::Icon(name.constData());
        // The fallback of 16 by 16 keeps a usable cell for an icon that reports no size, where the
        // plain default would be -1 by -1.
        QSize size = icon.availableSizes().value(0, QSize(16, 16));
        auto* picture = new QLabel(&sheet);
        picture->setPixmap(icon.pixmap(size));
        // Pictures smaller than 16 pixels still get a cell of 20, the larger ones their own size
        // plus 4.
        picture->setFixedSize(qMax(size.width(), 16) + 4, qMax(size.height(), 16) + 4);
        // Each picture takes a pair of columns, itself and its name. Picture 7 goes to row 7 / 6 =
        // 1, columns 2 and 3.
        grid->addWidget(picture, i / columns, 2 * (i % columns));
        grid->addWidget(new QLabel(names[i], &sheet), i / columns, 2 * (i % columns) + 1);
    }
    // A lower bound: new pictures pass, while fewer than 131 mean that some were not compiled in.
    EXPECT_GE(names.size(), 131);
    guitest::Shoot(&sheet, "icon_sheet");
}

TEST(DialogKit, LineEditsRefuseWhatTheBufferCannotHoldWithoutCuttingACharacter)
{
    QLineEdit edit;
    WPQ_DialogKit::LimitBytes(&edit, 8);             // 7 bytes and the NUL
    const QString e = QString::fromUtf8("\xc3\xa9"); // two bytes
    // Typed one character at a time: three of them make 6 bytes, and a fourth would make 8 where 7
    // fit.
    guitest::TypeText(&edit, e + e + e + e);
    EXPECT_EQ(edit.text(), e + e + e) << "the fourth would need 8 bytes";
    // One byte is still free after the refused character, so an ASCII letter goes in and fills the
    // limit exactly.
    guitest::TypeText(&edit, "x");
    EXPECT_EQ(edit.text().toUtf8().size(), 7);
    // The entry now holds 7 bytes, so even a single byte more is refused and the text stays as it
    // was.
    guitest::TypeText(&edit, "y");
    EXPECT_EQ(edit.text(), e + e + e + "x");
    // Emptied first, so that an empty text after the paste shows that not even the 7 digits that
    // would fit were taken.
    edit.clear();
    QApplication::clipboard()->setText("12345678");
    edit.paste();
    EXPECT_EQ(edit.text(), "") << "a paste that does not fit is refused whole";
    QApplication::clipboard()->setText("1234567");
    edit.paste();
    EXPECT_EQ(edit.text(), "1234567");
}

// The default button of a dialog of tool buttons: Return that no widget
// takes (a list that does not open its rows on it lets it go) clicks the
// focused button, else the default; with a modifier nobody's.
TEST(DialogKit, EnterClicksTheFocusedButtonElseTheDefaultOne)
{
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* entry = new QLineEdit(&dialog);
    auto* list = new QTreeWidget(&dialog);
    auto* main = new QToolButton(&dialog);
    auto* other = new QToolButton(&dialog);
    // The element type is written out because the four pointers have different types, from which
    // none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{entry, list, main, other})
        layout->addWidget(w);
    WPQ_DialogKit::SetDefaultButton(&dialog, main);
    // Qt has no default flag for a QToolButton, so the choice is kept as a property on the button.
    EXPECT_TRUE(main->property("wpqDefaultButton").toBool());
    int mains = 0, others = 0;
    QObject::connect(main, &QToolButton::clicked, [&] { ++mains; });
    QObject::connect(other, &QToolButton::clicked, [&] { ++others; });
    dialog.show();
    // A widget has focus only in the active window, so the wait for hasFocus below depends on
    // this.
    QApplication::setActiveWindow(&dialog);
    // The expected numbers are running totals, so the order of the cases matters. Return and the
    // keypad's Enter in the entry bring the main button to 1 and 2, the focused other button takes
    // the third key for itself, the list brings the main button to 3, and Shift changes nothing.
    struct Case {
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        int mains, others;
    } cases[] = {
        {entry, Qt::NoModifier, 1, 0}, {entry, Qt::KeypadModifier, 2, 0}, {other, Qt::NoModifier, 2, 1},
        {list, Qt::NoModifier, 3, 1},  {entry, Qt::ShiftModifier, 3, 1},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        ASSERT_TRUE(guitest::WaitFor([&] { return c.focus->hasFocus(); }));
        // The keypad's key has a code of its own, Key_Enter, besides its modifier, so that case
        // sends both as a keyboard would.
        QTest::keyClick(c.focus, c.modifiers & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, c.modifiers);
        EXPECT_EQ(mains, c.mains) << c.focus->metaObject()->className();
        EXPECT_EQ(others, c.others) << c.focus->metaObject()->className();
    }
    // A push button is Qt's own default.
    QDialog plain;
    auto* ok = new QPushButton("OK", &plain);
    WPQ_DialogKit::SetDefaultButton(&plain, ok);
    EXPECT_TRUE(ok->isDefault());
}

// Mnemonics: a word's first letter where it is free, else another letter; a
// text's own stays; one letter per menu, per dialog's buttons, per page.
TEST(Mnemonics, EveryMenuAndDialogGetsLettersOfItsOwn)
{
    // The letters in taken are lower case and the match ignores case. With f gone, "Find Files"
    // moves on to i, as its second word starts with f too. With s gone, "Start Command" takes the
    // C of its next word before the t inside its first. "OK" with both letters gone stays
    // unmarked, and what follows the tab is left alone.
    struct Case {
        const char* text;
        const char* taken;
        const char* marked;
    } cases[] = {
        {"File", "", "&File"},
        {"Find Files", "f", "F&ind Files"},
        {"Find", "f", "F&ind"},
        {"Save &As", "", "Save &As"},
        {"Start Command\tF5", "s", "Start &Command\tF5"},
        {"OK", "ok", "OK"},
        {"1 Year", "", "&1 Year"},
    };
    for (const Case& c : cases) {
        // A new set for each case, so letters given to one text do not count against the next.
        QSet<QChar> taken;
        for (const char* t = c.taken; *t; ++t)
            taken.insert(QChar(*t));
        EXPECT_EQ(WPQ_Mnemonics::Give(c.text, &taken), c.marked) << c.text;
        // The set has already been through one call, so this mark may land on another letter or be
        // missing. Plain takes the mark out, and the words must be the same either way.
        EXPECT_EQ(WPQ_Mnemonics::Plain(WPQ_Mnemonics::Give(c.text, &taken)), WPQ_Mnemonics::Plain(c.text));
    }

    // A dialog: the label's letter is kept; the buttons outside the pages
    // share their letters; each page's buttons take theirs from the rest.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLabel("&Name", &dialog);
    auto* stack = new QStackedWidget(&dialog);
    QList<QPushButton*> pageButtons;
    for (const char* text : {"Open", "Options"}) {
        auto* page = new QWidget(stack);
        pageButtons << new QPushButton(text, page);
        stack->addWidget(page);
    }
    layout->addWidget(name);
    layout->addWidget(stack);
    QList<QAbstractButton*> outside;
    for (const char* text : {"OK", "Cancel", "Clear"}) {
        outside << new QPushButton(text, &dialog);
        layout->addWidget(outside.back());
    }
    // The texts are read only after the dialog is shown, when its letters must be in place.
    dialog.show();
    QStringList texts;
    for (QAbstractButton* b : outside)
        texts << b->text();
    // OK takes o and Cancel takes c, so Clear has to move on to l. The n of the label is used up
    // as well.
    EXPECT_EQ(texts, QStringList({"&OK", "&Cancel", "C&lear"}));
    // Both pages may use p, since the stack shows one page at a time. Neither may use o, because
    // the OK button outside the pages is visible along with each of them.
    EXPECT_EQ(pageButtons[0]->text(), "O&pen");
    EXPECT_EQ(pageButtons[1]->text(), "O&ptions");
    EXPECT_EQ(name->text(), "&Name");

    // A menu gets its letters when it opens.
    QMenu menu;
    for (const char* text : {"Copy", "Cut", "&Paste", "Properties"})
        menu.addAction(text);
    // popup returns at once, unlike exec, so the test can wait for the menu and read its entries
    // while it is open.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(guitest::WaitFor([&] { return menu.isVisible(); }));
    texts.clear();
    for (QAction* action : menu.actions())
        texts << action->text();
    // Copy has c, so Cut takes u. Paste brought its own p, so Properties goes on to r.
    EXPECT_EQ(texts, QStringList({"&Copy", "C&ut", "&Paste", "P&roperties"}));
    menu.close();
}

TEST(Prompter, ProgramChooserShowsFoldersAndFilesWithAnExecuteBit)
{
    namespace fs = std::filesystem;
    const std::string folder = std::string(getenv("VANDRA_HOME")) + "/program-chooser";
    // The folder has a fixed name, so files left by an earlier run would add to the four entries
    // waited for below.
    fs::remove_all(folder);
    fs::create_directories(folder + "/bin");
    for (const char* name : {"run.sh", "notes.txt", "tool"})
        std::ofstream(folder + "/" + name) << "#!/bin/sh\n";
    // Three cases: run.sh may be run by its owner, tool has an execute bit for others only, and
    // notes.txt has none.
    fs::permissions(folder + "/run.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder + "/tool", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_exec);
    fs::permissions(folder + "/notes.txt", fs::perms::owner_read | fs::perms::owner_write);
    QStringList shown;
    // Set up before ChoosePath, which does not return until its dialog has ended.
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<QFileDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        // The files are hidden by a filter model on top of the file system model, so the test
        // needs both: the lower one to know when the folder is read, the upper one to see what the
        // user sees.
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(dialog->proxyModel());
        ASSERT_NE(proxy, nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        const QModelIndex root = files->index(QString::fromStdString(folder));
        // QFileSystemModel reads folders on a thread of its own, so the rows arrive later. The
        // lower model counts all four entries, bin and three files, with notes.txt among them.
        EXPECT_TRUE(guitest::WaitFor([&] { return files->rowCount(root) == 4; }));
        // An index belongs to the model that made it, so the folder's index has to be translated
        // before the proxy can use it.
        const QModelIndex shownRoot = proxy->mapFromSource(root);
        for (int i = 0; i < proxy->rowCount(shownRoot); ++i)
            shown << proxy->index(i, 0, shownRoot).data().toString();
        guitest::Shoot(dialog, "program_chooser");
        // As a user types the name (selectFile leaves a focused entry alone).
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("run.sh");
        // accept is protected in QFileDialog but public in QDialog. The cast makes the call
        // possible, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    QString chosen = WPQ_Prompter::ChoosePath(nullptr, WPQ_PathKind::Program, "Select Command To Execute",
                                              QString::fromStdString(folder), "Executable Files (*)");
    // Sorted so that the check does not depend on the order in which the dialog lists folders and
    // files.
    shown.sort();
    // Root may run a file with any execute bit, the owner's or another's.
    EXPECT_EQ(shown, (QStringList{"bin", "run.sh", "tool"}));
    EXPECT_EQ(chosen, QString::fromStdString(folder + "/run.sh"));
    fs::remove_all(folder);
}

// A menu button whose menu closed away from it (an entry chosen, a dialog
// opened) is told that the mouse left, so it is not drawn hovered; one
// whose menu closed with the mouse on it stays hovered. Both forms: a
// button's own menu and the menu of a toolbar button's action.
TEST(DialogKit, AMenuButtonIsNoLongerHoveredOnceItsMenuClosedAwayFromIt)
{
    QWidget window;
    window.resize(400, 200);
    auto* own = new QToolButton(&window);
    own->setGeometry(10, 10, 80, 40);
    auto* ownMenu = new QMenu(own);
    ownMenu->addAction("Entry");
    // For a button without a menu, AttachMenu also sets it as the button's own, as checked below.
    // The second button already reaches its menu through its default action and keeps it there.
    WPQ_DialogKit::AttachMenu(own, ownMenu);
    auto* viaAction = new QToolButton(&window);
    viaAction->setGeometry(100, 10, 80, 40);
    auto* action = new QAction("Charts", &window);
    auto* actionMenu = new QMenu(&window);
    actionMenu->addAction("Entry");
    action->setMenu(actionMenu);
    viaAction->setDefaultAction(action);
    WPQ_DialogKit::AttachMenu(viaAction, actionMenu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(own->menu(), ownMenu);
    EXPECT_EQ(viaAction->menu(), nullptr) << "the action's menu is not made the button's own";
    EXPECT_EQ(viaAction->popupMode(), QToolButton::InstantPopup);
    for (auto [button, menu] : {std::pair{own, ownMenu}, std::pair{viaAction, actionMenu}}) {
        QEvent enter(QEvent::Enter);
        // The hovered state is set by hand, attribute and Enter event together, because no real
        // mouse moves over the window.
        button->setAttribute(Qt::WA_UnderMouse, true);
        QCoreApplication::sendEvent(button, &enter);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        // The signal is sent without opening the menu, so the outcome rests on where the cursor is
        // at that moment.
        emit menu->aboutToHide();
        EXPECT_TRUE(button->underMouse()) << "closed with the mouse on it";
        // The point 300, 150 lies outside both buttons, which end before x = 180 and y = 50, but
        // still inside the window.
        QCursor::setPos(window.mapToGlobal(QPoint(300, 150)));
        emit menu->aboutToHide();
        EXPECT_FALSE(button->underMouse()) << "closed away from it";
    }
}
