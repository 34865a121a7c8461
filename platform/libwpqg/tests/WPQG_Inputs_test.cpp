// The inputs list of a command and the chooser of several folders and files:
// filled from a command's inputs, edited through its buttons, menu and
// dialogs as a user would, written back; a screenshot each.
#include "GuiEngineKit.h"
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "commands/WPQ_Command.h"
#include "dialogs/ZRK_FileNavigatorDlg.h"
#include "dialogs/ZRK_InputDlg.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"
#include "widgets/ZRK_InputsWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Copies each item's type and path in list order, so that a whole list can be compared, order
// included, in a single check.
std::vector<std::pair<uint32_t, std::string>> Inputs(ZRK_List<uint32_t>& list)
{
    std::vector<std::pair<uint32_t, std::string>> out;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        out.emplace_back(item->GetValue(), item->GetName());
    return out;
}

// Tells whether "/" is listed as a fixed or removable volume. This differs between machines, for
// instance inside a container, so the test takes its expected counts from here instead of fixing
// them. The volume list is freed only after the loop, which reads through its pointers.
bool RootIsDisk()
{
    bool disk = false;
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    ZRK_GetDiskVolumeList(&volumes);
    for (auto* item = volumes.GetHead(); item; item = item->GetNext())
        if (std::string(item->GetValue()->rootPath) == "/")
            disk = item->GetValue()->type == ZRK_VOLUME_FIXED || item->GetValue()->type == ZRK_VOLUME_REMOVABLE;
    ZRK_FreeDiskVolumeList(&volumes);
    return disk;
}

// Finds a button by its exact tool tip. As in any gtest helper that returns a value, a miss is
// recorded with ADD_FAILURE and null is returned.
QToolButton* ButtonWithTip(QWidget* parent, const QString& tip)
{
    for (QToolButton* b : parent->findChildren<QToolButton*>())
        if (b->toolTip() == tip) return b;
    ADD_FAILURE() << "no button " << tip.toStdString();
    return nullptr;
}

// The cast is unchecked and holds only while the view shows the file system model directly; a
// proxy model put between them would break it.
QFileSystemModel* ModelOf(ZRK_FileNavigatorDlg& dialog)
{
    return static_cast<QFileSystemModel*>(dialog.GetView()->model());
}

// Waits until the model has read folder (it reads on a thread of its own).
bool Loaded(ZRK_FileNavigatorDlg& dialog, const QString& folder, int rows)
{
    QFileSystemModel* model = ModelOf(dialog);
    // The index is looked up anew on each try, since the model changes while it loads. The count
    // must match exactly, so rows has to be the full number of entries in the folder.
    return guitest::WaitFor([&] { return model->rowCount(model->index(folder)) == rows; });
}

} // namespace

TEST(Screens, InputsWidgetEditsTheInputsOfACommand)
{
    const std::string tree = guitest::MakeFiles("inputs", {{"music/a.ogg", 10}, {"photos/b.jpg", 20}, {"c.txt", 5}});
    ZRK_List<uint32_t> inputs;
    ASSERT_TRUE(WPQ_Command::AddInput(&inputs, WPQ_INPUT_DIRECTORY, (tree + "/music").c_str()));
    ASSERT_TRUE(WPQ_Command::AddInput(&inputs, WPQ_INPUT_FILE, (tree + "/c.txt").c_str()));
    // A network share has no type of its own: it is stored as a directory and told apart by its
    // leading "//".
    ASSERT_TRUE(WPQ_Command::AddInput(&inputs, WPQ_INPUT_DIRECTORY, "//fileserver/public"));

    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // The page owns the widget as its parent, so it is not deleted here.
    auto* widget = new ZRK_InputsWidget(&page, nullptr, nullptr, "Inputs");
    layout->addWidget(widget);
    page.resize(520, 220);
    // Counts changes, not inputs: filling the widget with three inputs gives one signal. The two
    // paths accepted below bring it to 3, and the three refused ones add nothing.
    QSignalSpy changed(widget, &ZRK_InputsWidget::InputsChanged);
    ASSERT_TRUE(widget->FillWidget(&inputs));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget->GetInputCount(), 3u);
    page.show();

    // Typed paths: blanks and a trailing slash dropped, a path kept once per
    // type, relative paths refused.
    EXPECT_TRUE(widget->AddInput(WPQ_INPUT_DIRECTORY, QString::fromStdString("  " + tree + "/photos/ ")));
    // The path added just before was stored without its blanks and slash, so this is the same path
    // and is refused as a duplicate.
    EXPECT_FALSE(widget->AddInput(WPQ_INPUT_DIRECTORY, QString::fromStdString(tree + "/photos")));
    EXPECT_FALSE(widget->AddInput(WPQ_INPUT_DIRECTORY, "photos"));
    EXPECT_FALSE(widget->AddInput(WPQ_INPUT_FILE, "   "));
    // The root must survive the removal of the trailing slash, which would otherwise leave it
    // empty.
    EXPECT_TRUE(widget->AddInput(WPQ_INPUT_DIRECTORY, "/"));
    EXPECT_EQ(changed.count(), 3);

    ZRK_ConfigObj servers;
    // The counters start at 9 to show that AnalyzeInputs sets them and neither adds to them nor
    // leaves one untouched.
    uint32_t disks = 9, folders = 9, shares = 9, files = 9;
    ASSERT_TRUE(widget->AnalyzeInputs(&servers, &disks, &folders, &shares, &files));
    EXPECT_EQ(disks, RootIsDisk() ? 1u : 0u) << "/ counts as a disk where it is a local one";
    // Each of the five inputs is counted once: music and photos are folders, the share and the
    // file have their own counters, and "/" is either the disk or the third folder.
    EXPECT_EQ(folders, RootIsDisk() ? 2u : 3u);
    EXPECT_EQ(shares, 1u);
    EXPECT_EQ(files, 1u);
    // Only the host part of "//fileserver/public" is used as the field name.
    EXPECT_TRUE(servers.IsFieldExists("fileserver"));

    // The add-folder button asks for a path in the input dialog.
    guitest::PromptRecorder prompts;
    // The handler must be set before the click, because the click opens the input dialog and comes
    // back only when that is closed.
    guitest::WhenOpened([&](QWidget* opened) {
        auto* input = qobject_cast<ZRK_InputDlg*>(opened);
        ASSERT_NE(input, nullptr);
        QTest::keyClicks(input->GetEntry(), QString::fromStdString(tree));
        guitest::Shoot(input, "inputs_add_folder");
        QTest::keyClick(input->GetEntry(), Qt::Key_Return);
    });
    ButtonWithTip(widget, "Add a folder")->click();
    EXPECT_EQ(widget->GetInputCount(), 6u);
    // The same folder again is refused with a word to the user.
    guitest::WhenOpened([&](QWidget* opened) {
        auto* input = static_cast<ZRK_InputDlg*>(opened);
        QTest::keyClicks(input->GetEntry(), QString::fromStdString(tree));
        QTest::keyClick(input->GetEntry(), Qt::Key_Return);
    });
    ButtonWithTip(widget, "Add a folder")->click();
    EXPECT_EQ(widget->GetInputCount(), 6u);
    EXPECT_EQ(prompts.Texts(), QStringList{"Enter the full path of a folder that is not listed yet."});

    // The menu's network share entry: only //host/share is taken.
    guitest::WhenOpened([&](QWidget* opened) {
        auto* menu = qobject_cast<QMenu*>(opened);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 3);
        // The handler for the input dialog is set from inside the one for the menu, so that it is
        // waiting when the menu entry is triggered and does not catch the menu itself.
        guitest::WhenOpened([&](QWidget* dialog) {
            auto* input = static_cast<ZRK_InputDlg*>(dialog);
            QTest::keyClicks(input->GetEntry(), "//nas/backup");
            QTest::keyClick(input->GetEntry(), Qt::Key_Return);
        });
        // The menu is closed before its entry is triggered, so that the popup is out of the way
        // when the input dialog opens.
        menu->close();
        menu->actions()[2]->trigger();
    });
    ButtonWithTip(widget, "Add files, disks or a network share")->click();
    // The share may be added only after the click has returned, so the count is waited for before
    // it is checked.
    guitest::WaitFor([&] { return widget->GetInputCount() == 7u; });
    EXPECT_EQ(widget->GetInputCount(), 7u);

    // Remove is offered once something is selected.
    QToolButton* remove = ButtonWithTip(widget, "Remove the selected inputs");
    EXPECT_FALSE(remove->isEnabled());
    QTreeWidget* list = widget->GetList();
    // Rows stand in the order of adding: music, c.txt, the share, photos, then "/" as row 4.
    list->topLevelItem(4)->setSelected(true); // "/"
    EXPECT_TRUE(remove->isEnabled());
    guitest::Shoot(&page, "inputs_widget");
    remove->click();
    EXPECT_EQ(widget->GetInputCount(), 6u);

    // The list written back keeps the order of adding, with "/" gone and the two paths typed into
    // the dialogs at the end.
    ZRK_List<uint32_t> back;
    ASSERT_TRUE(widget->UpdateInputs(&back));
    const std::vector<std::pair<uint32_t, std::string>> expected = {{WPQ_INPUT_DIRECTORY, tree + "/music"},
                                                                    {WPQ_INPUT_FILE, tree + "/c.txt"},
                                                                    {WPQ_INPUT_DIRECTORY, "//fileserver/public"},
                                                                    {WPQ_INPUT_DIRECTORY, tree + "/photos"},
                                                                    {WPQ_INPUT_DIRECTORY, tree},
                                                                    {WPQ_INPUT_DIRECTORY, "//nas/backup"}};
    EXPECT_EQ(Inputs(back), expected);
}

TEST(Screens, FileNavigatorChoosesFoldersAndFiles)
{
    const std::string tree =
        guitest::MakeFiles("navigator", {{"docs/report.odt", 300}, {"docs/notes.txt", 40}, {"video/clip.mkv", 900}});
    ZRK_FileNavigatorDlg dialog(nullptr, nullptr, nullptr, "Select Directories or Files", "Select ",
                                ":/images/select_16px.png");
    ASSERT_TRUE(dialog.FillDialog());
    // The number of places depends on the machine, so only a lower limit is checked.
    EXPECT_GE(dialog.GetPlaces()->count(), 2) << "the user's folder and the whole computer at least";
    EXPECT_EQ(dialog.GetPlaces()->itemText(0), "Home");
    const QString docs = QString::fromStdString(tree + "/docs");
    ZRK_List<uint32_t> none;
    EXPECT_FALSE(dialog.GetSelectedInputs(&none));
    EXPECT_FALSE(dialog.SelectPath(QString::fromStdString(tree + "/missing")));

    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // The button text can carry a mnemonic mark, which is taken out before comparing.
        EXPECT_EQ(WPQ_Mnemonics::Plain(ok->text()), "Select");
        ok->click(); // nothing selected: refused
        EXPECT_TRUE(d->isVisible());
        // Showing only the test's own tree keeps other folders of the machine out of the view and
        // the screenshot. The 2 rows waited for are docs and video.
        dialog.GetView()->setRootIndex(ModelOf(dialog)->index(QString::fromStdString(tree)));
        ASSERT_TRUE(Loaded(dialog, QString::fromStdString(tree), 2));
        // The files in docs are read after the folder itself, so the test waits for both of them
        // before it selects one.
        dialog.GetView()->expand(ModelOf(dialog)->index(docs));
        ASSERT_TRUE(Loaded(dialog, docs, 2));
        EXPECT_TRUE(dialog.SelectPath(docs + "/notes.txt"));
        // This adds to the selection and does not replace it: both paths are expected in the
        // result.
        EXPECT_TRUE(dialog.SelectPath(QString::fromStdString(tree + "/video")));
        guitest::Shoot(d, "file_navigator");
        ok->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more directories or files."});
    ZRK_List<uint32_t> chosen;
    ASSERT_TRUE(dialog.GetSelectedInputs(&chosen));
    auto got = Inputs(chosen);
    // The order in which the view reports its selection does not matter here. Pairs sort by type
    // first and then by path, so the expected list has the directory before the file.
    std::sort(got.begin(), got.end());
    const std::vector<std::pair<uint32_t, std::string>> expected = {{WPQ_INPUT_DIRECTORY, tree + "/video"},
                                                                    {WPQ_INPUT_FILE, tree + "/docs/notes.txt"}};
    EXPECT_EQ(got, expected);
    // Asked again, the list keeps each input once.
    ASSERT_FALSE(dialog.GetSelectedInputs(&chosen));
    // The false result above means that nothing new was added, although two items are still
    // selected; the list passed in keeps its two inputs.
    EXPECT_EQ(Inputs(chosen).size(), 2u);
}
