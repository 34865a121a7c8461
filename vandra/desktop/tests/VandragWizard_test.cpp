// The desktop's classification wizard: its menu is the shared presets
// table; a preset prepares the one "File Classification Wizard" profile
// (made once, reused, its inputs the local disks each once and replaced at
// every use, the preset's title and rules) and opens the run's
// classification dialog; the owner preset asks for the name and starts
// nothing without one. The run's dialog is cancelled: the tests never
// classify the machine's disks.
#include "DskTestKit.h"

#include "commands/WPQ_WizardPresets.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "rules/ZRK_SearchRule.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"

#include "ZRK_ClsControlPanel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <set>

namespace
{

constexpr const char* kWizard = "File Classification Wizard";

// The wizard menu's action of a preset.
QAction* PresetAction(ZRK_ClsGui* window, uint32_t preset)
{
    for (QAction* action : window->GetToolBar()->actions()) {
        if (!action->menu()) continue;
        for (QAction* item : action->menu()->actions())
            if (!item->isSeparator() && item->data().toUInt() == preset && item->text().startsWith("Classify ") &&
                action->text() == "Wizard")
                return item;
    }
    return nullptr;
}

// Cancels the classification dialog that the next action opens; *opened
// says it did.
void CancelClassifyDialog(bool* opened)
{
    guitest::WhenOpened([opened](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_ClsDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the classification dialog opened";
        *opened = true;
        dialog->reject();
    });
}

std::vector<std::string> InputsOf(ZRK_ClsCommand* profile)
{
    std::vector<std::string> inputs;
    for (auto* item = profile->GetInputs()->GetHead(); item; item = item->GetNext())
        inputs.push_back(item->GetName());
    return inputs;
}

// The local disks, each once, in the volume list's order.
std::vector<std::string> LocalDisks()
{
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    std::vector<std::string> disks;
    if (!ZRK_GetDiskVolumeList(&volumes)) return disks;
    std::set<std::string> seen;
    for (auto* item = volumes.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->type == ZRK_VOLUME_FIXED && seen.insert(item->GetValue()->rootPath).second)
            disks.push_back(item->GetValue()->rootPath);
    ZRK_FreeDiskVolumeList(&volumes);
    return disks;
}

size_t WizardProfiles(ZRK_ClsGui* window)
{
    size_t n = 0;
    for (auto* item = window->GetClsUserConfig()->GetCommandList()->GetHead(); item; item = item->GetNext())
        n += std::string(item->GetValue()->GetName()) == kWizard;
    return n;
}

} // namespace

TEST(VandragWizard, MenuIsThePresetsTable)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    uint32_t count = 0;
    const uint32_t* order = WPQ_WizardPresets::GetMenuOrder(&count);
    QMenu* menu = nullptr;
    for (QAction* action : window->GetToolBar()->actions())
        if (action->text() == "Wizard") {
            menu = action->menu();
            EXPECT_TRUE(action->isEnabled());
        }
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        QAction* item = menu->actions()[i];
        if (order[i] == WPQ_WIZARD_SEPARATOR) {
            EXPECT_TRUE(item->isSeparator());
            continue;
        }
        EXPECT_EQ(item->text(), QString("Classify %1 ...").arg(WPQ_WizardPresets::GetDescription(order[i])));
        EXPECT_EQ(item->data().toUInt(), order[i]);
    }
}

TEST(VandragWizard, PresetPreparesOneReusedProfileOverTheLocalDisks)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::vector<std::string> disks = LocalDisks();

    struct Case {
        uint32_t preset;
        const char* title;
        uint32_t rules;
    };
    const Case cases[] = {
        {1, "Files Created During This Week", 1},
        {13, "Large Files Modified Long Time Ago", 2},
        {0, "All Files on the Computer", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        QAction* action = PresetAction(window.get(), c.preset);
        ASSERT_NE(action, nullptr);
        bool opened = false;
        CancelClassifyDialog(&opened);
        action->trigger();
        ASSERT_TRUE(guitest::WaitFor([&] { return opened && !QApplication::activeModalWidget(); }));
        EXPECT_FALSE(window->IsRunActive());
        EXPECT_EQ(WizardProfiles(window.get()), 1u) << "made once, then reused";
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(kWizard, &profile));
        EXPECT_EQ(InputsOf(profile), disks) << "the local disks, each once, replaced at every use";
        EXPECT_STREQ(profile->GetReportTitle(), c.title);
        EXPECT_EQ(profile->GetSearchRules()->GetRuleCount(), c.rules);
        EXPECT_EQ(window->GetSelectedProfileId(), profile->GetId());
        // The panel lists the profile.
        ZRK_ClsCommand* selected = nullptr;
        ASSERT_TRUE(dsktest::ControlPanel(&*window)->GetSelectedCommand(&selected));
        EXPECT_EQ(selected, profile);
    }
}

TEST(VandragWizard, OwnerPresetNeedsTheName)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    QAction* action = PresetAction(window.get(), WPQ_WIZARD_OWNER);
    ASSERT_NE(action, nullptr);

    // Cancelled: no run, the rules cleared.
    guitest::WhenOpened([](QWidget* top) {
        auto* entry = qobject_cast<ZRK_EntryDlg*>(top);
        ASSERT_NE(entry, nullptr);
        entry->reject();
    });
    action->trigger();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }));
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(kWizard, &profile));
    EXPECT_EQ(profile->GetSearchRules()->GetRuleCount(), 0u);
    EXPECT_FALSE(window->IsRunActive());

    // A name: the title as typed, the rule's name upper-cased, the run's
    // dialog opens.
    bool opened = false;
    guitest::WhenOpened([&opened](QWidget* top) {
        auto* entry = qobject_cast<ZRK_EntryDlg*>(top);
        ASSERT_NE(entry, nullptr);
        CancelClassifyDialog(&opened);
        entry->GetEntry(0)->setText("alice");
        entry->accept();
    });
    action->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return opened && !QApplication::activeModalWidget(); }));
    EXPECT_STREQ(profile->GetReportTitle(), "Files Owned By - alice");
    ASSERT_EQ(profile->GetSearchRules()->GetRuleCount(), 1u);
}
