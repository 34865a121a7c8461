#pragma once
// The rule editor of the web pages: draws a rule list with its tools, the
// form of one rule and the pickers of a rule's category, attributes and image
// tag, and reads a posted rule form back into a rule.
//
// What it draws leads to the server's rule pages: "edit_command_rules" (a rule
// list), "edit_command_rule" (a rule's form), "delete_command_rule" and the
// pickers, each with the command id given to the constructor; forms that
// change something carry the session's token. Rules are named by their text
// ids (ZRK_SearchRule::BuildFullId, "R.3.1"). Every outside text is escaped
// (WPQ_WebEscape), so names, values and paths show as text and post back
// byte for byte.
//
// The rule form: "rule_type" (a kind of the rule factory), "rule_operator",
// "rule_value", "rule_value2", "rule_units", "rule_ignore_case",
// "rule_size_on_disk", "rule_attributes" (the attribute mask), hidden "rid"
// and "rule_form" (the form's check boxes were there), and the buttons that
// post "submit_mode": SELECT-CATEGORY, SELECT-ATTRIBUTES, SELECT-EXIF and
// SELECT-NESTED-RULES; the form's own "submit_mode" is SAVE. The pickers post
// "rule_value" and "rule_value2" (category and plug-in), "rule_attr" (one per
// attribute bit, with "rule_attr_form") or "rule_exif_tag" (a tag number),
// with "submit_mode" PICKED (back to the rule's form).
//
// The rows whose visibility depends on the operator carry data-ops, the
// operators for which they show; resources/rules.js follows the operator
// with them.
//
// Ownership and threads: an object lives on one request's stack and borrows
// the plug-in list and the image tag table; the caller keeps them unchanged
// while it is used (it holds the lock of their configuration).
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class WPQ_ConfigUser;
class ZRK_ClsModuleList;
class ZRK_ConfigObj;
class ZRK_HttpPage;
class ZRK_SearchRule;
class ZRK_SearchRuleList;
class ZRK_StringList;

class ZRK_HttpRules : public ZRK_Object
{
  public:
    // The text id a rule is named by in the pages' links and forms ("R.3.1").
    static std::string FullId(ZRK_SearchRule* rule);
    // userConfig goes to the rule factory; token is the session's form token.
    ZRK_HttpRules(WPQ_ConfigUser* userConfig, const ZRK_ClsModuleList* plugins, const ZRK_ConfigObj* exifTags,
                  const char* token, uint32_t commandId);
    ZRK_HttpRules(const ZRK_HttpRules&) = delete;
    ZRK_HttpRules& operator=(const ZRK_HttpRules&) = delete;

    // ---- the kinds of rules and the rows of their form ---------------------
    // The label of a kind's value ("File Name", "File Size", ...).
    static const char* GetRuleValueDescription(uint32_t type);
    // The kind's picture ("resources/name_16px.png", ...).
    static const char* GetRuleIcon(uint32_t type);
    // The name of a kind in the rule type list (names of kinds are unique).
    static const char* GetRuleTypeName(uint32_t type);
    // "Position" for the binary pattern, else "To".
    static const char* GetSecondValueDescription(uint32_t type);
    // CSS of the rows of the rule form by kind and operator.
    static const char* GetUnitsRowStyle(uint32_t type, uint32_t op);
    static const char* GetValueRowStyle(uint32_t type, uint32_t op);
    static const char* GetValueEntryStyle(uint32_t type);
    static const char* GetSelectValueStyle(uint32_t type);
    static const char* GetSecondValueStyle(uint32_t type, uint32_t op);
    // The operators the form offers for a kind, in the order it lists them
    // (none for a nested rule list).
    static std::vector<uint32_t> GetRuleOperators(uint32_t type);

    // ---- drawing -----------------------------------------------------------
    // The table of the list's members with their edit and delete tools. 1; 0 when no memory.
    int ShowRuleList(ZRK_HttpPage* page, ZRK_SearchRuleList* list);
    // The rows of the rule form (inside the page's <table id='rule'>) and its
    // hidden fields. 1; 0 when no memory.
    int ShowRule(ZRK_HttpPage* page, ZRK_SearchRule* rule);
    // The pickers: a form posting to action (a link of the rule's form) and a
    // way back to backLink. The category picker shows the plug-in of
    // pluginId, or (0xFFFFFFFF) the rule's own, else the first.
    int RuleSelectCategory(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action, const char* backLink,
                           uint32_t pluginId);
    int RuleSelectAttributes(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action, const char* backLink);
    int RuleSelectExifTag(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action, const char* backLink);
    // The categories of a plug-in as an XML reply: <categories plugin='...'
    // mode='...'> with one <category group='...'>name</category> each. 0 with
    // the reason when the plug-in is unknown or cannot be loaded.
    int PluginGetCategories(uint32_t pluginId, ZRK_StringList* lines, std::string* error);

    // ---- reading the rule form ---------------------------------------------
    // Sets the operator when the rule's kind offers it; 0 with the reason.
    int SetRuleOperator(ZRK_SearchRule* rule, uint32_t op, std::string* error);
    // Reads the posted values (fields of the rule form or of a picker) into
    // the rule: each field only when it was posted; check boxes only when
    // "rule_form" was. 0 with the reason for a value that is malformed, out
    // of range or does not fit (what was read before it stays set).
    int SetRuleValue(ZRK_SearchRule* rule, ZRK_ConfigObj* fields, std::string* error);
    // 1 when the rule is complete and usable; else 0 with the reason.
    static int CheckRule(ZRK_SearchRule* rule, std::string* error);

  private:
    struct Category {
        std::string group;
        std::string name;
    };
    // The plug-in's name, mode and categories (manual plug-ins have classes;
    // the others make their categories while they classify).
    int LoadCategories(uint32_t pluginId, std::string* name, std::string* mode, std::vector<Category>* categories,
                       std::string* error);
    int AddValueRow(ZRK_HttpPage* page, ZRK_SearchRule* rule);
    int AddOperatorRows(ZRK_HttpPage* page, ZRK_SearchRule* rule);
    int AddPickerForm(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action);
    // The display name of the image tag that a rule names.
    std::string ExifTagName(ZRK_SearchRule* rule) const;
    std::string RuleLink(const char* command, const char* parentId, const char* ruleId) const;

    WPQ_ConfigUser* m_userConfig;
    const ZRK_ClsModuleList* m_plugins;
    const ZRK_ConfigObj* m_exifTags;
    std::string m_token;
    uint32_t m_commandId;
};
