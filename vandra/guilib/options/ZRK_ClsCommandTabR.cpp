/*
 * Fills the page with a single rule editor and passes both page calls on to it, UpdateWidget for
 * filling and UpdateSearchOperation for storing, returning the editor's own result each time.
 */
#include "options/ZRK_ClsCommandTabR.h"

#include "widgets/ZRK_SearchRules.h"

#include <QVBoxLayout>

ZRK_ClsCommandTabR::ZRK_ClsCommandTabR(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                       ZRK_ConfigObj* options, ZRK_SearchRuleList* rules)
    : ZRK_ClsCommandTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new ZRK_SearchRules(this, config, userConfig, options, rules, "Classify Files Matching Criteria", 1, 0);
    layout->addWidget(m_editor, 1);
}

int ZRK_ClsCommandTabR::FillTab(ZRK_ClsCommand*)
{
    return m_editor->UpdateWidget();
}

int ZRK_ClsCommandTabR::UpdateCommand(ZRK_ClsCommand*)
{
    return m_editor->UpdateSearchOperation();
}
