#pragma once
// The "Rules" page of the options dialog: which files the command
// classifies, in libwpqg's rule editor over the rule list given at
// construction (the command's own). The editor works on a copy: the list
// changes only in UpdateCommand, so a Cancel of the dialog leaves it as it
// was. FillTab shows the list as it is. GUI thread only.
#include "options/ZRK_ClsCommandTab.h"

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchRuleList;
class ZRK_SearchRules;

class ZRK_ClsCommandTabR : public ZRK_ClsCommandTab
{
    Q_OBJECT

  public:
    ZRK_ClsCommandTabR(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                       ZRK_SearchRuleList* rules);

    // Neither reads its argument: the page works on the list it was given.
    int FillTab(ZRK_ClsCommand* command) override;
    // 0 when a rule could not be copied into the list.
    int UpdateCommand(ZRK_ClsCommand* command) override;

    ZRK_SearchRules* GetRuleEditor() const { return m_editor; }

  private:
    ZRK_SearchRules* m_editor;
};
