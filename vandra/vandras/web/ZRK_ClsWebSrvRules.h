#pragma once
// The page group of the command rules pages ("edit_command_rules",
// "add_command_rule", "edit_command_rule", "delete_command_rule",
// "rule_select_category", "plugin_get_categories", "rule_select_attributes",
// "rule_select_exif_tag"), with the rule-editing copies of the commands.
#include "ZRK_List.h"
#include "web/ZRK_ClsWebSrvPages.h"

#include <cstdint>

class ZRK_ClsCommand;
class ZRK_HttpRules;
class ZRK_SearchRule;
struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvRules : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;
    ~ZRK_ClsWebSrvRules();

    int EditCommandRules(tagZRK_HTTP_WEB_DATA* context);
    int AddCommandRule(tagZRK_HTTP_WEB_DATA* context);
    int EditCommandRule(tagZRK_HTTP_WEB_DATA* context);
    int DeleteCommandRule(tagZRK_HTTP_WEB_DATA* context);
    int CommandRuleSelectCategory(tagZRK_HTTP_WEB_DATA* context);
    int PluginGetCategories(tagZRK_HTTP_WEB_DATA* context);
    int CommandRuleSelectAttributes(tagZRK_HTTP_WEB_DATA* context);
    int CommandRuleSelectExifTag(tagZRK_HTTP_WEB_DATA* context);
    // Drops the rule-editing copy of a command (the caller holds the
    // configuration lock; another group's hold is not this group's to the
    // analysis, so it is not annotated).
    void ForgetRuleCommand(uint32_t cid);

  private:
    // All under the configuration lock: the rule-editing copy of "cid" (null
    // after answering format with the id), the rule form, a picker
    // ("SELECT-CATEGORY", "SELECT-ATTRIBUTES", "SELECT-EXIF"), the rule
    // form's requests and the picker commands.
    ZRK_ClsCommand* FindRuleCommand(tagZRK_HTTP_WEB_DATA* context, const char* format, uint32_t* cid);
    int ShowRuleForm(tagZRK_HTTP_WEB_DATA* context, ZRK_HttpRules* rules, ZRK_SearchRule* rule, uint32_t cid,
                     int adding);
    int ShowRulePicker(tagZRK_HTTP_WEB_DATA* context, ZRK_HttpRules* rules, ZRK_SearchRule* rule, uint32_t cid,
                       const char* which, int adding);
    int ProcessCommandRule(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* copy, uint32_t cid, int adding)
        ZRK_REQUIRES(m_controller->GetConfigLock());
    int SelectRuleValue(tagZRK_HTTP_WEB_DATA* context, const char* which);

    // The copies (owned), item id = command id.
    ZRK_List<ZRK_ClsCommand*> m_ruleCommands;
};
