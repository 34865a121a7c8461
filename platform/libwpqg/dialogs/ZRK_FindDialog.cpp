/*
 * Edits a search command: its rules in an embedded rule editor, its result limit and its owner
 * display in two plain fields. FillDialog loads the command into the widgets and GetSearchData
 * stores them back, both doing nothing without a command. accept only closes the dialog, so the
 * caller must call GetSearchData to apply the choices. FillDialog comes first, or the untouched
 * fields would replace the stored limit and owner flag.
 */
#include "dialogs/ZRK_FindDialog.h"

#include "base/WPQ_DialogKit.h"
#include "commands/ZRK_SearchCommand.h"
#include "widgets/ZRK_SearchRules.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_FindDialog::ZRK_FindDialog(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                               ZRK_SearchCommand* command, const char* title)
    : QDialog(parent), m_command(command)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Search Files", "search_16px.png");
    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    m_status->SetStatusString(ZRK_StatusLabel::kInfo, "Find the files that match the rules", 0);
    layout->addWidget(m_status);
    m_rules = new ZRK_SearchRules(this, config, userConfig, options, command ? command->GetSearchRules() : nullptr,
                                  "Files Matching", 1, 0);
    layout->addWidget(m_rules, 1);
    QFormLayout* limits = AddGroup(this, layout, "Results");
    m_maxResults = new QSpinBox(this);
    m_maxResults->setRange(0, 10000000);
    // A spin box shows this text at its minimum, so 0 reads as "No limit" and is stored as 0.
    m_maxResults->setSpecialValueText("No limit");
    m_owners = new QCheckBox("Show the owners of the files", this);
    limits->addRow("Keep at most:", m_maxResults);
    limits->addRow(m_owners);
    AddLine(this, layout);
    AddOkCancel(this, layout, "Search");
    resize(640, 520);
}

int ZRK_FindDialog::FillDialog()
{
    if (!m_command) return 0;
    m_rules->UpdateWidget();
    m_maxResults->setValue(int(m_command->GetMaxSearchResult()));
    m_owners->setChecked(m_command->GetShowUserNames());
    return 1;
}

int ZRK_FindDialog::GetSearchData()
{
    // The rules go first: if they can't be taken over, the limit and the flags of the command are
    // still unchanged.
    if (!m_command || !m_rules->UpdateSearchOperation()) return 0;
    m_command->SetMaxSearchResult(uint32_t(m_maxResults->value()));
    // Only the owner bit is cleared and set again from the box; the other search flags of the
    // command are kept.
    uint32_t flags = m_command->GetSearchFlags() & ~uint32_t(ZRK_SEARCH_SHOW_USER_NAMES);
    m_command->SetSearchFlags(flags | (m_owners->isChecked() ? uint32_t(ZRK_SEARCH_SHOW_USER_NAMES) : 0u));
    return 1;
}

void ZRK_FindDialog::accept()
{
    // No rule is a search too: every file matches it, as the rule tree says.
    QDialog::accept();
}
