// The desktop window's keyboard: its Keyboard Shortcuts page lists the keys
// that act and no other, each listed key pressed in the window runs its
// action, the menu entry of that action shows the key, and Enter opens the
// current row of the results tree.
#include "DskTestKit.h"

#include "config/ZRK_KeyCommand.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"
#include "window/WPQ_MessageConsole.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace
{

struct Listed {
    uint32_t action;
    QString key;
};

// The rows of the options dialog's Keyboard Shortcuts page.
std::vector<Listed> ListedKeys(dsktest::Window* window)
{
    std::vector<Listed> listed;
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<WPQ_OptionsDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->GetPage(WPQ_OptionsDlg::kShortcuts)->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            listed.push_back({tree->topLevelItem(i)->data(0, Qt::UserRole).toUInt(), tree->topLevelItem(i)->text(1)});
        dialog->reject();
    });
    window->AdvancedOptions();
    return listed;
}

// The class of the window the next key opens (closed again at once).
std::shared_ptr<QString> NextWindow()
{
    auto opened = std::make_shared<QString>();
    guitest::WhenOpened([opened](QWidget* top) {
        *opened = top->metaObject()->className();
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
    });
    return opened;
}

void Press(QWidget* target, const QString& key)
{
    const QKeyCombination keys = QKeySequence::fromString(key, QKeySequence::PortableText)[0];
    QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
}

// The entries of the window's menus, by their text as drawn.
QString MenuEntry(QMenuBar* bar, const QString& plain)
{
    for (QAction* title : bar->actions())
        for (QAction* entry : title->menu()->actions()) {
            emit title->menu()->aboutToShow();
            if (WPQ_Mnemonics::Plain(entry->text()) == plain) return entry->text();
        }
    return QString();
}

} // namespace

TEST(VandragKeysConcurrency, EachListedKeyRunsItsActionAndNoOtherIsListed)
{
    dsktest::Home home;
    guitest::OpenerRecorder opener(home.Path() + "/opener");
    auto window = dsktest::Start({});
    const std::string slow = dsktest::MakeTree("slow", 4000, 200);
    const std::string quick = dsktest::MakeTree("quick", 40, 4);

    const std::vector<Listed> listed = ListedKeys(window.get());
    std::set<uint32_t> shown, acting;
    for (const Listed& l : listed)
        shown.insert(l.action);
    for (uint32_t action : window->GetActingKeys())
        acting.insert(action);
    EXPECT_EQ(shown, acting) << "the page lists exactly the keys that act";
    for (uint32_t silent : {ZRK_KEY_CHARTS, ZRK_KEY_EDIT, ZRK_KEY_RENAME})
        EXPECT_EQ(shown.count(silent), 0u) << silent;

    // What each key does, in the order the steps need (a run to pause, to
    // continue and to stop; results to save; the window's end last).
    std::shared_ptr<QString> opened;
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    guitest::PathAnswer path{QString()};
    struct Step {
        std::function<void()> before;
        std::function<bool()> seen;
    };
    auto dialog = [&](const char* name) {
        return Step{[&] { opened = NextWindow(); }, [&, name] { return *opened == name; }};
    };
    std::map<uint32_t, Step> steps;
    steps[ZRK_KEY_START] = {[&] {
                                dsktest::MakeSlow(window.get(), ZRK_DEFAULT_PROFILE);
                                dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {slow});
                                dsktest::AcceptClassifyDialog();
                            },
                            [&] { return window->IsRunActive() == 1; }};
    steps[ZRK_KEY_PAUSE] = {[] {}, [&] { return window->IsPaused() == 1; }};
    steps[ZRK_KEY_CONTINUE] = {[] {}, [&] { return window->IsRunActive() && !window->IsPaused(); }};
    steps[ZRK_KEY_STOP] = {[] {}, [&] { return !window->IsRunActive(); }};
    steps[ZRK_KEY_SAVE] = {[&] {
                               // A whole run's results to save.
                               dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {quick});
                               EXPECT_TRUE(dsktest::ClassifyToEnd(window.get()));
                               EXPECT_TRUE(guitest::WaitFor(
                                   [&] { return dsktest::ResultsPane(window.get())->GetClsView()->RowCount() > 0; }));
                               opened = NextWindow();
                           },
                           [&] { return *opened == "ZRK_SaveReportDlg"; }};
    // The question whether the results may go is answered OK.
    steps[ZRK_KEY_LOAD] = {[&] {
                               path.prompts.clear();
                               prompts.answer = QMessageBox::Ok;
                           },
                           [&] { return path.prompts.size() == 1; }};
    steps[ZRK_KEY_DATABASE] = dialog("ZRK_SqlReportsDlg");
    steps[ZRK_KEY_NETWORK] = dialog("ZRK_NetEnumModeDlg");
    steps[ZRK_KEY_OPTIONS] = dialog("WPQ_OptionsDlg");
    steps[ZRK_KEY_CONSOLE] = {[] {},
                              [&] { return window->GetMessageConsole() && window->GetMessageConsole()->isVisible(); }};
    steps[ZRK_KEY_ERRORS] = dialog("ZRK_ProcessLogDlg");
    steps[ZRK_KEY_LAYOUT] = {[] {}, [&] { return window->GetLayout() == 1; }};
    // The configured help address goes to the desktop's opener (read once
    // it came: a wait asks again after the answer).
    std::string helped;
    steps[ZRK_KEY_HELP] = {[&] { window->productConfig.SetOnlineHelpUrl("https://help.vandra.example/"); },
                           [&] {
                               if (helped.empty() && !opener.Nothing()) helped = opener.Next();
                               return helped == "https://help.vandra.example/\n";
                           }};
    steps[ZRK_KEY_EXIT] = {[] {}, [&] { return !window->isVisible(); }};
    std::vector<Listed> ordered = listed;
    auto rank = [&](uint32_t action) { return action == ZRK_KEY_EXIT ? 1000u : action; };
    std::sort(ordered.begin(), ordered.end(),
              [&](const Listed& a, const Listed& b) { return rank(a.action) < rank(b.action); });
    const std::map<uint32_t, QString> menuEntries = {
        {ZRK_KEY_START, "Start File Classification ..."},
        {ZRK_KEY_SAVE, "Save File Classification Report ..."},
        {ZRK_KEY_LOAD, "Load Vandra Report ..."},
        {ZRK_KEY_DATABASE, "Open Report Database ..."},
        {ZRK_KEY_OPTIONS, "Advanced Options ..."},
        {ZRK_KEY_LAYOUT, "Switch Layout"},
        {ZRK_KEY_EXIT, "Exit"},
    };
    for (const Listed& l : ordered) {
        SCOPED_TRACE(l.key.toStdString());
        ASSERT_FALSE(l.key.isEmpty()) << l.action << " is listed without a key";
        auto step = steps.find(l.action);
        ASSERT_NE(step, steps.end()) << "no expectation for the listed action " << l.action;
        // The menu entry of the action shows the key.
        auto entry = menuEntries.find(l.action);
        if (entry != menuEntries.end()) {
            EXPECT_TRUE(MenuEntry(window->menuBar(), entry->second).endsWith("\t" + l.key)) << l.action;
        }
        step->second.before();
        Press(dsktest::ResultsPane(window.get())->GetClsView(), l.key);
        EXPECT_TRUE(guitest::WaitFor(step->second.seen, 20000))
            << "the key of action " << l.action << "; asked: " << prompts.Texts().join(" | ").toStdString();
    }
}

// Enter on a group of the results tree opens it, as a double click does.
TEST(VandragKeysConcurrency, EnterOpensTheCurrentGroupOfTheResults)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {dsktest::MakeTree("groups", 60, 6)});
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(dsktest::WaitForRunDone(window.get()));
    ZRK_ClsView* tree = dsktest::ResultsPane(window.get())->GetClsView();
    ASSERT_GT(tree->RowCount(), 0);
    ASSERT_EQ(tree->RowKind(0), WPQ_ClsRowKind::Group);
    const QString name = QString::fromStdString(tree->RowName(0));
    tree->SelectRow(0);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    ZRK_ClsResultsGroup* opened = dsktest::ResultsPane(window.get())->GetCurrentGroup();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(QString::fromUtf8(opened->GetGroupName()), name);
}
