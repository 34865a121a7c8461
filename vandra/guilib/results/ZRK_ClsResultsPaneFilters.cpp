// Category filters of a results pane: the selected categories become an OR
// list of search rules (one builder per family of modes, the texts read by
// WPQ_CategoryRules), which the filter engine applies to the level shown.
#include "results/ZRK_ClsResultsPane.h"

#include "analysis/ZRK_ClsFilter.h"
#include "dialogs/ZRK_FilterProgressDlg.h"
#include "dialogs/ZRK_SearchRulesSetDlg.h"
#include "report/ZRK_ClsReport.h"
#include "results/WPQ_CategoryRules.h"
#include "results/ZRK_FilterView.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <QComboBox>
#include <QToolButton>

// Turns the categories selected in the filter view into rules and runs them over the files of the
// current group or class. BuildFilterRules maps a mode to a builder, and the builder gives
// BuildFilters a callback that makes a rule in m_filterRules from one row's text. The rules are
// cleared before the building and initialised after it, and the level counts as filtered only once
// the progress dialog is accepted. An early return therefore leaves the level's filter flag as it
// was. The builders also take an optional second set, which gets one rule list per selected row.
void ZRK_ClsResultsPane::ClsSetFilters()
{
    if (m_report->GetTotalFiles() == 0) return;
    m_filterRules.ClearAll();
    const uint32_t mode = m_program.filterByBoxMode ? ComboMode() : m_classifier.GetClsMode();
    // With a null set only m_filterRules is filled. A mode without a builder, such as 1, returns 0
    // and ends the call here, after the old rules have been cleared.
    if (!BuildFilterRules(mode, nullptr)) return;
    MarkSelectedCategories();
    if (!m_filterRules.Init(m_config, m_userConfig, m_options)) return;
    ZRK_ClsFilter filter(m_config, m_userConfig, m_options);
    if (!filter.SetClsFilter(m_report, m_level.Group(), m_level.Class(), &m_filterRules)) return;
    ZRK_FilterProgressDlg progress(Dialogs(), &filter);
    const int accepted = progress.StartProcess() && progress.exec() == QDialog::Accepted;
    // Runs after a finished, a cancelled and a failed start alike, while the filter object is
    // still alive. The dialog holds a pointer to the filter, so the filter is declared first and
    // destroyed last.
    filter.StopProcess();
    if (!accepted) return;
    m_level.SetFilter(1);
    SetCategoriesState(3, "File Filter is Active", 0);
    // The 0 keeps UpdateItemList from starting UpdateCategories; only the rows of the tree are
    // filled again.
    UpdateItemList(0);
    UpdateStatusLine();
    m_clearFilterButton->setEnabled(true);
}

void ZRK_ClsResultsPane::ClsClearFilters()
{
    // The flag must be down before UpdateItemList runs, because the list is filled and sorted
    // according to IsFilterActive.
    m_level.SetFilter(0);
    m_clearFilterButton->setEnabled(false);
    SetCategoriesState(0, "File Categories", 0);
    m_filterView->clearSelection();
    m_filterView->clearFocus();
    ClearCategoryMarks();
    UpdateItemList(0);
    UpdateStatusLine();
}

void ZRK_ClsResultsPane::ClsEditFilters()
{
    if (!m_customRules) return;
    ZRK_SearchRulesSetDlg dialog(Dialogs(), m_config, m_userConfig, m_options, "Custom File Filters", "Custom Filter");
    if (!dialog.FillDialog(m_customRules) || dialog.exec() != QDialog::Accepted) return;
    dialog.UpdateSet(m_customRules);
    // The box still has the same index, so the handler is called directly to take up the edited
    // rules.
    ClsModeChanged(m_modeBox->currentIndex());
}

void ZRK_ClsResultsPane::ClsItemClicked(QTreeWidgetItem*, int)
{
    ClsSetFilters();
}

// Stops with 0 at the first row that fails, leaving the rules made so far in m_filterRules. With
// no row selected it returns 1 and adds nothing.
int ZRK_ClsResultsPane::BuildFilters(
    ZRK_SearchRuleSet* set, const std::function<int(const char*, ZRK_SearchRuleFactory*, ZRK_SearchRule**)>& build)
{
    ZRK_SearchRuleFactory factory(m_userConfig, 1);
    m_filterRules.SetRuleLogic(0);
    // Selected rows in the order of the tree, not of the clicks.
    for (int i = 0; i < m_filterView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_filterView->topLevelItem(i);
        if (!row->isSelected()) continue;
        // Held in a local so that the pointer from constData stays valid for both calls below.
        const QByteArray text = row->text(1).toUtf8();
        ZRK_SearchRule* forSet = nullptr;
        if (!build(text.constData(), &factory, &forSet)) return 0;
        if (set && forSet && !set->AddRuleList(text.constData(), &factory, forSet)) return 0;
    }
    return 1;
}

int ZRK_ClsResultsPane::BuildPlainFilters(ZRK_SearchRuleSet* set, PlainRule rule)
{
    return BuildFilters(set, [this, rule](const char* text, ZRK_SearchRuleFactory* f, ZRK_SearchRule** r) {
        return rule(text, &m_filterRules, f, r);
    });
}

int ZRK_ClsResultsPane::BuildDatedFilters(ZRK_SearchRuleSet* set, uint32_t mode, DatedRule rule)
{
    return BuildFilters(set, [this, mode, rule](const char* text, ZRK_SearchRuleFactory* f, ZRK_SearchRule** r) {
        return rule(mode, text, &m_filterRules, f, r);
    });
}

int ZRK_ClsResultsPane::ClsBuildFilterExt(ZRK_SearchRuleSet* set)
{
    return BuildPlainFilters(set, &WPQ_CategoryRules::Extension);
}

int ZRK_ClsResultsPane::ClsBuildFilterSize(ZRK_SearchRuleSet* set)
{
    return BuildPlainFilters(set, &WPQ_CategoryRules::Size);
}

int ZRK_ClsResultsPane::ClsBuildFilterUser(ZRK_SearchRuleSet* set)
{
    return BuildPlainFilters(set, &WPQ_CategoryRules::User);
}

int ZRK_ClsResultsPane::ClsBuildFilterTime(ZRK_SearchRuleSet* set)
{
    // The time words of the texts are those of the run that made them.
    const uint32_t mode = m_program.filterByBoxMode ? ComboMode() : m_classifier.GetClsMode();
    return BuildDatedFilters(set, mode, &WPQ_CategoryRules::Time);
}

int ZRK_ClsResultsPane::ClsBuildFilterDate(ZRK_SearchRuleSet* set)
{
    return BuildDatedFilters(set, ComboMode(), &WPQ_CategoryRules::Date);
}

int ZRK_ClsResultsPane::ClsBuildFilterYear(ZRK_SearchRuleSet* set)
{
    return BuildDatedFilters(set, ComboMode(), &WPQ_CategoryRules::Year);
}

int ZRK_ClsResultsPane::ClsBuildFilterHour(ZRK_SearchRuleSet* set)
{
    return BuildDatedFilters(set, ComboMode(), &WPQ_CategoryRules::Hour);
}

int ZRK_ClsResultsPane::ClsBuildFilterCustom(ZRK_SearchRuleSet* set)
{
    return BuildFilters(set, [this](const char* text, ZRK_SearchRuleFactory* f, ZRK_SearchRule** r) {
        return WPQ_CategoryRules::Custom(text, m_customRules, &m_filterRules, f, r);
    });
}

int ZRK_ClsResultsPane::ClsBuildFilterAttr(ZRK_SearchRuleSet* set)
{
    return BuildPlainFilters(set, &WPQ_CategoryRules::Attributes);
}

int ZRK_ClsResultsPane::ClsBuildFilterName(ZRK_SearchRuleSet* set)
{
    return BuildFilters(set, [this](const char* text, ZRK_SearchRuleFactory* f, ZRK_SearchRule** r) {
        return WPQ_CategoryRules::Directory(text, m_report->GetInputs(), &m_filterRules, f, r);
    });
}

// The time modes come in threes: creation, modification and last access. Mode 8, for example, is
// the modification date and goes to ClsBuildFilterDate, which reads the mode again to tell the
// three apart.
int ZRK_ClsResultsPane::BuildFilterRules(uint32_t mode, ZRK_SearchRuleSet* set)
{
    switch (mode) {
    case 0: return ClsBuildFilterExt(set);
    case 2: return ClsBuildFilterSize(set);
    case 3: return ClsBuildFilterUser(set);
    case 4:
    case 5:
    case 6: return ClsBuildFilterTime(set);
    case 7:
    case 8:
    case 9: return ClsBuildFilterDate(set);
    case 13: return ClsBuildFilterCustom(set);
    case 15: return ClsBuildFilterAttr(set);
    case 16: return ClsBuildFilterName(set);
    case 17:
    case 18:
    case 19: return ClsBuildFilterYear(set);
    case 21:
    case 22:
    case 23: return ClsBuildFilterHour(set);
    default: return 0;
    }
}
