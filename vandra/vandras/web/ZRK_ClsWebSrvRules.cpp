// The command rules pages: a command's rule list and its nested lists, the
// form of one rule, and the pickers of a rule's category, attributes and
// image tag (drawn and read by libwpq's ZRK_HttpRules).
//
// Rules are edited on a copy of the command (the rule-editing copies of the
// web server, one per command): opening the rules page of a command without
// "rid" makes a fresh copy, the other pages change the copy, and saving the
// top rule list writes the copy's rules into the command and saves the
// configuration. The copies are read and changed under the configuration
// lock, like the commands.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "base/WPQ_Escape.h"
#include "base/ZRK_StringList.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "web/ZRK_HttpRules.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <memory>
#include <string>

// Passes the line number of the place of use, so a log entry points at the statement that made it.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// Builds the address of one list of rules in the copy: cid 5 and rid "2" give
// "edit_command_rules?cid=5&rid=2". The rid must not be empty, because EditCommandRules takes an
// empty one as the request for a fresh copy, which discards the edits made so far.
std::string ListLink(uint32_t cid, const std::string& rid)
{
    return "edit_command_rules?cid=" + std::to_string(cid) + "&rid=" + WPQ_WebEscape::Url(rid.c_str());
}

// The prefix picks the handler, so "add", 5, "1" and an empty rid give
// "add_command_rule?cid=5&pid=1". Leaving rid out makes ProcessCommandRule create a rule; with a
// rid the same address shows the rule that already exists.
std::string RuleLink(const char* prefix, uint32_t cid, const std::string& pid, const std::string& rid)
{
    std::string link =
        std::string(prefix) + "_command_rule?cid=" + std::to_string(cid) + "&pid=" + WPQ_WebEscape::Url(pid.c_str());
    if (!rid.empty()) link += "&rid=" + WPQ_WebEscape::Url(rid.c_str());
    return link;
}

// The rule that id names in the copy's rules, or null.
ZRK_SearchRule* FindRule(ZRK_ClsCommand* copy, const std::string& id)
{
    // Ids are those FullId makes, and the top list is found this way too, since the pages pass its
    // id as rid or pid. A caller that needs a parent therefore has to check for one. An empty id
    // is refused before the lookup.
    ZRK_SearchRule* rule = nullptr;
    if (id.empty() || !copy->GetSearchRules()->GetRuleById(id.c_str(), 0, &rule)) return nullptr;
    return rule;
}

// A text with one number.
std::string Text(const char* format, unsigned long value)
{
    // The value is taken as unsigned long so that the %lu of the formats fits on platforms where
    // uint32_t is a different type. A text longer than the buffer is cut off, not overrun.
    char text[ZRK_NAME_SIZE];
    snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

// ---- shared parts ------------------------------------------------------------------

ZRK_ClsWebSrvRules::~ZRK_ClsWebSrvRules()
{
    // The list holds plain pointers to the copies, so they are deleted here before the list is
    // emptied.
    for (auto* item = m_ruleCommands.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    m_ruleCommands.Clear();
}

// Drops the copy of one command, if there is one. Pointers to that copy or to its rules are dead
// afterwards, which is why the handlers hold the configuration lock for as long as they use them.
void ZRK_ClsWebSrvRules::ForgetRuleCommand(uint32_t cid)
{
    ZRK_ClsCommand* copy = nullptr;
    if (m_ruleCommands.GetItem(cid, &copy)) {
        m_ruleCommands.DeleteItem(cid);
        delete copy;
    }
}

// Finds the copy named by "cid" for the pages that work on an existing copy; it never makes one.
// On null the 404 answer has already been given, so the caller just returns 1 and must not answer
// again. The format needs exactly one %lu, for the id. The caller must hold the configuration lock
// before the call and keep it while using the copy.
ZRK_ClsCommand* ZRK_ClsWebSrvRules::FindRuleCommand(tagZRK_HTTP_WEB_DATA* context, const char* format, uint32_t* cid)
{
    *cid = 0;
    ZRK_ClsCommand* copy = nullptr;
    if (ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", cid) && m_ruleCommands.GetItem(*cid, &copy) && copy)
        return copy;
    m_web.AnswerError(context, 404, Text(format, *cid).c_str());
    return nullptr;
}

// Draws the form of a rule that is already in the copy, even when it is being added. The action
// repeats "add" or "edit" with pid and rid, so the post comes back to ProcessCommandRule with the
// same adding flag and finds the same rule. The rule needs a parent, whose id becomes pid. Returns
// 0 as soon as a part of the page cannot be written.
int ZRK_ClsWebSrvRules::ShowRuleForm(tagZRK_HTTP_WEB_DATA* context, ZRK_HttpRules* rules, ZRK_SearchRule* rule,
                                     uint32_t cid, int adding)
{
    std::string pid = ZRK_HttpRules::FullId(rule->GetParent()), rid = ZRK_HttpRules::FullId(rule);
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/rules.js", "text/javascript");
    page->SetBodyTags("data-page='rule'");
    std::string title = std::string(adding ? "Add" : "Edit") + " File Matching Rule";
    if (!page->OpenPage(title.c_str())) return 0;
    std::string action = RuleLink(adding ? "add" : "edit", cid, pid, rid);
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", title.c_str()) &&
               m_web.AddFormStart(context, action.c_str()) &&
               // Enter in a field saves the rule: the first button of the form.
               page->AddText("<button type='submit' class='default_submit' tabindex='-1' aria-hidden='true'>"
                             "</button>") &&
               page->AddText("<table id='rule' class='dialog rule'>") && rules->ShowRule(page, rule) &&
               page->AddText("</table><div class='toolbar'><button type='submit' class='button default' "
                             "id='rule_save'>Save</button>");
    // Leaving the form of a new rule takes the rule away again.
    if (done && adding)
        done = page->AddText("<button type='submit' class='button' name='submit_mode' value='CANCEL' "
                             "formnovalidate>Cancel</button>");
    else if (done)
        done = m_web.AddLinkButton(context, "Cancel", ListLink(cid, pid).c_str());
    // The hidden field gives the post a submit_mode of SAVE when no other mode was chosen;
    // ProcessCommandRule has no branch for SAVE and so goes on to the final check and the return
    // to the list.
    done = done && page->AddText("</div><input type='hidden' id='submit_mode' name='submit_mode' value='SAVE'>") &&
           page->AddText("</form>") && m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// Reached in two ways: from a posted rule form, after its values went into the copy, and from the
// select pages through SelectRuleValue. The rule needs a parent, because the link back is built
// from the parent's id.
int ZRK_ClsWebSrvRules::ShowRulePicker(tagZRK_HTTP_WEB_DATA* context, ZRK_HttpRules* rules, ZRK_SearchRule* rule,
                                       uint32_t cid, const char* which, int adding)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/rules.js", "text/javascript");
    page->SetBodyTags("data-page='rule_picker'");
    std::string mode = which;
    // Any word other than the first two counts as the image tag picker, here and in the choice of
    // the drawing call below, so the two chains have to be kept in step.
    const char* title = mode == "SELECT-CATEGORY"     ? "Select File Category"
                        : mode == "SELECT-ATTRIBUTES" ? "Select File Attributes"
                                                      : "Select Image Tag";
    if (!page->OpenPage(title)) return 0;
    // The picker leads back to the form it came from.
    std::string link =
        RuleLink(adding ? "add" : "edit", cid, ZRK_HttpRules::FullId(rule->GetParent()), ZRK_HttpRules::FullId(rule));
    int done = m_web.AddPageHeader(context);
    if (done && mode == "SELECT-CATEGORY") {
        // The result of GetParam is not checked because the plugin is optional: the addresses
        // built by RuleLink carry none. The start value is 0xFFFFFFFF and not 0, so a missing
        // parameter differs from plugin 0.
        uint32_t plugin = 0xFFFFFFFF;
        ZRK_ClsWebSrv::GetParam(context->urlParams, "plugin", &plugin);
        done = rules->RuleSelectCategory(page, rule, link.c_str(), link.c_str(), plugin);
    } else if (done && mode == "SELECT-ATTRIBUTES") {
        done = rules->RuleSelectAttributes(page, rule, link.c_str(), link.c_str());
    } else if (done) {
        done = rules->RuleSelectExifTag(page, rule, link.c_str(), link.c_str());
    }
    return done && m_web.AddPageFooter(context) ? 1 : 0;
}

// ---- the rule lists ----------------------------------------------------------------

int ZRK_ClsWebSrvRules::EditCommandRules(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t cid = 0;
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "cid", &cid))
        return m_web.AnswerError(context, 404, "ZRK_ClsWebSrv::EditCommandRules: Command ID is missing");
    std::string rid = ZRK_ClsWebSrv::GetParam(context->urlParams, "rid");
    ZRK_MutexLock config(GetConfigLock());
    ZRK_ClsCommand* copy = nullptr;
    ZRK_SearchRuleList* list = nullptr;
    if (!rid.empty()) {
        // A rid makes sense only within the copy it was taken from, so a missing copy is answered
        // with 404 and not replaced by a new one, in which the user's edits would be absent.
        if (!m_ruleCommands.GetItem(cid, &copy) || !copy)
            return m_web.AnswerError(
                context, 404, Text("ZRK_ClsWebSrv::EditCommandRules: Invalid temp command ID - %lu", cid).c_str());
        ZRK_SearchRule* rule = FindRule(copy, rid);
        if (!rule)
            return m_web.AnswerError(context, 404,
                                     ("ZRK_ClsWebSrv::EditCommandRules: Invalid nested rules ID - " + H(rid)).c_str());
        // This check is what permits the cast below: a rule of another kind is not a
        // ZRK_SearchRuleList.
        if (rule->GetRuleType() != ZRK_RULE_NESTED)
            return m_web.AnswerError(
                context, 400,
                Text("ZRK_ClsWebSrv::EditCommandRules: Invalid rule type - %lu", rule->GetRuleType()).c_str());
        list = static_cast<ZRK_SearchRuleList*>(rule);
    } else {
        ZRK_ClsCommand* command = nullptr;
        if (!m_userConfig->GetCommandList()->GetCommand(cid, &command) || !command)
            return m_web.AnswerError(context, 404,
                                     Text("ZRK_ClsWebSrv::EditCommandRules: Invalid command ID - %lu", cid).c_str());
        // A fresh copy replaces an older one.
        ForgetRuleCommand(cid);
        // The clone belongs to this method until AddItemToTail takes it; from then on
        // ForgetRuleCommand or the destructor deletes it. Hence the delete on the failure path and
        // nowhere else here.
        copy = command->Clone();
        if (!copy)
            return m_web.AnswerError(context, 500,
                                     Text("ZRK_ClsWebSrv::EditCommandRules: Cannot copy command - %lu", cid).c_str());
        if (!m_ruleCommands.AddItemToTail(copy, cid)) {
            delete copy;
            return m_web.AnswerError(
                context, 500, Text("ZRK_ClsWebSrv::EditCommandRules: Cannot add temp command - %lu", cid).c_str());
        }
        list = copy->GetSearchRules();
        // From here the page is addressed by the id of the top list. The form action and the Add
        // Rule link below use it, so that they come back to this copy and do not start another.
        rid = ZRK_HttpRules::FullId(list);
    }
    // Null for the top list. This one pointer decides where Save and Cancel lead and whether Save
    // writes to the command.
    ZRK_SearchRuleList* parent = list->GetParent();
    if (context->request->GetMethod() == ZRK_HTTP_POST) {
        ZRK_ConfigObj* form = context->request->GetPostData();
        // The field is optional and leaves the logic as it is when absent. 1 means that all rules
        // must match, 0 that any may; a 2 or a text that is no number is refused before the list
        // is changed.
        if (form->IsFieldExists("rules_logic")) {
            uint32_t logic = 0;
            if (!ZRK_ClsWebSrv::GetParam(form, "rules_logic", &logic) || logic > 1)
                return m_web.AnswerFormError(context, 400, "Invalid rules logic.");
            list->SetRuleLogic(logic);
        }
        // A nested list is saved by doing nothing more: its rules and logic are already in the
        // copy. It is not validated here, because the top list is checked as a whole before it
        // goes into the command.
        if (parent)
            return context->reply->GetPage()->RedirectTo("%s", ListLink(cid, ZRK_HttpRules::FullId(parent)).c_str());
        // The command is looked up anew because the branch with "rid" has touched only the copy,
        // and the command may have been removed since the copy was made.
        ZRK_ClsCommand* command = nullptr;
        if (!m_userConfig->GetCommandList()->GetCommand(cid, &command) || !command)
            return m_web.AnswerError(context, 404,
                                     Text("ZRK_ClsWebSrv::EditCommandRules: Invalid command ID - %lu", cid).c_str());
        // Only a whole, usable set of rules reaches the command; only the rules do.
        char reason[ZRK_NAME_SIZE] = "";
        // The check comes before SetContent, so a refused set leaves the command as it was and the
        // copy open for correction.
        if (!list->IsValid(reason, sizeof reason)) return m_web.AnswerFormError(context, 400, H(reason).c_str());
        if (!command->GetSearchRules()->SetContent(list))
            return m_web.AnswerError(context, 500,
                                     Text("ZRK_ClsWebSrv::EditCommandRules: Cannot update command - %lu", cid).c_str());
        // SetContent has to come before the save, or the configuration would be written with the
        // old rules. The copy is not dropped afterwards; the next opening of the page without
        // "rid" replaces it.
        m_userConfig->GetCommandList()->Touch();
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
        REPORT(ZRK_LEVEL_INFO, "Command Rules Saved - %s", WPQ_Escape::Printable(command->GetName()).c_str());
        return context->reply->GetPage()->RedirectTo("edit_command?cid=%lu", (unsigned long)cid);
    }

    ZRK_HttpRules rules(m_userConfig, m_userConfig->GetPluginList(), m_userConfig->GetExifTags(),
                        context->session.token, cid);
    ZRK_HttpPage* page = context->reply->GetPage();
    page->AddScript("resources/rules.js", "text/javascript");
    page->SetBodyTags("data-page='rules'");
    const char* title = "Classify Files Matching Rules";
    if (!page->OpenPage(title)) return 0;
    int done = m_web.AddPageHeader(context) && page->AddString("<div class='caption'>%s</div>", title) &&
               page->AddString("<p class='subtitle'>%s%s</p>", H(copy->GetName()).c_str(),
                               parent ? " &middot; Nested Rules" : "");
    if (done && list->GetRuleCount())
        done = rules.ShowRuleList(page, list);
    else if (done)
        done = m_web.AddInfoMessage(page, 20, 0, "No file matching rules configured.");
    // Cancel on the top list only leaves the page. The edited copy remains, but its changes never
    // reach the command, and opening the rules again starts from the command's own. Cancel on a
    // nested list keeps in the copy what was already changed there.
    std::string cancel =
        parent ? ListLink(cid, ZRK_HttpRules::FullId(parent)) : "edit_command?cid=" + std::to_string(cid);
    // The rules themselves are not part of this form: it posts the logic alone, since adding,
    // editing and deleting a rule change the copy at once through pages of their own.
    done =
        done && m_web.AddFormStart(context, ListLink(cid, rid).c_str()) && page->AddText("<div class='toolbar'>") &&
        m_web.AddLinkButton(context, "Add Rule", RuleLink("add", cid, rid, "").c_str()) &&
        page->AddText("<select class='rules_logic' name='rules_logic' aria-label='Rules logic'>") &&
        page->AddString("<option value='1'%s>Match All Rules (AND)</option>",
                        list->GetRuleLogic() ? " selected" : "") &&
        page->AddString("<option value='0'%s>Match Any Rule (OR)</option>", list->GetRuleLogic() ? "" : " selected") &&
        page->AddText("</select><button type='submit' class='button default'>Save</button>") &&
        m_web.AddLinkButton(context, "Cancel", cancel.c_str()) && page->AddText("</div></form>") &&
        page->AddString("<p class='hint'>%s</p>", parent
                                                      ? "Save returns to the rules that hold this list."
                                                      : "The rules are changed in the command when you press Save.") &&
        m_web.AddPageFooter(context);
    return done ? 1 : 0;
}

// ---- one rule ----------------------------------------------------------------------

int ZRK_ClsWebSrvRules::AddCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    // The lock is taken before the copy is looked up and held to the end of the request, because
    // another request may replace the copy and delete this one.
    ZRK_MutexLock config(GetConfigLock());
    uint32_t cid = 0;
    ZRK_ClsCommand* copy = FindRuleCommand(context, "ZRK_ClsWebSrv::AddCommandRule: Invalid command ID - %lu", &cid);
    // 1 means that the request was answered, here with the 404 that FindRuleCommand has given.
    return copy ? ProcessCommandRule(context, copy, cid, 1) : 1;
}

int ZRK_ClsWebSrvRules::EditCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    uint32_t cid = 0;
    ZRK_ClsCommand* copy = FindRuleCommand(context, "ZRK_ClsWebSrv::EditCommandRule: Invalid command ID - %lu", &cid);
    return copy ? ProcessCommandRule(context, copy, cid, 0) : 1;
}

// The work of the add and edit pages, called with the configuration lock held. A GET creates the
// rule if "rid" is missing and shows its form. A POST puts the form into the copy and then goes
// where submit_mode leads: back to the list, to a picker, to the nested list or to the form again.
// The adding flag affects Cancel and the addresses, not how values are stored.
int ZRK_ClsWebSrvRules::ProcessCommandRule(tagZRK_HTTP_WEB_DATA* context, ZRK_ClsCommand* copy, uint32_t cid,
                                           int adding)
{
    std::string pid = ZRK_ClsWebSrv::GetParam(context->urlParams, "pid");
    if (pid.empty())
        return m_web.AnswerError(context, 404, "ZRK_ClsWebSrv::EditCommandRule: Parent rule ID is missing");
    ZRK_SearchRule* found = FindRule(copy, pid);
    if (!found)
        return m_web.AnswerError(context, 404,
                                 ("ZRK_ClsWebSrv::EditCommandRule: Invalid parent rule ID - " + H(pid)).c_str());
    // New rules are added to the parent and found under it, so it has to be a list; the cast below
    // relies on this check.
    if (found->GetRuleType() != ZRK_RULE_NESTED)
        return m_web.AnswerError(
            context, 400,
            Text("ZRK_ClsWebSrv::EditCommandRule: Invalid parent rule type - %lu", found->GetRuleType()).c_str());
    auto* parent = static_cast<ZRK_SearchRuleList*>(found);
    const int post = context->request->GetMethod() == ZRK_HTTP_POST;
    ZRK_ConfigObj* form = context->request->GetPostData();
    // On a POST the rid in the form wins over the one in the address; the address serves when the
    // form has none.
    std::string rid = post && form->IsFieldExists("rid") ? ZRK_ClsWebSrv::GetParam(form, "rid")
                                                         : ZRK_ClsWebSrv::GetParam(context->urlParams, "rid");
    ZRK_SearchRule* rule = rid.empty() ? nullptr : FindRule(copy, rid);
    // The rule must sit directly in the list named by pid. Otherwise the deletes and inserts
    // below, which go through parent with the rule's own id, would work on the wrong list.
    if (!rid.empty() && (!rule || rule->GetParent() != parent))
        return m_web.AnswerError(context, 404, ("ZRK_ClsWebSrv::EditCommandRule: Invalid rule ID - " + H(rid)).c_str());
    ZRK_SearchRuleFactory factory(m_userConfig, 1);
    ZRK_HttpRules rules(m_userConfig, m_userConfig->GetPluginList(), m_userConfig->GetExifTags(),
                        context->session.token, cid);
    ZRK_HttpPage* page = context->reply->GetPage();

    if (!post) {
        // AddRule takes a position and an id last, as the change of kind below shows; 0xFFFFFFFF
        // for both means that neither is prescribed here.
        if (!rule) {
            // A new File Name rule; its own address from here on, so that a
            // reload does not add another.
            if (!parent->AddRule(&factory, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF) || !rule)
                return m_web.AnswerError(context, 500,
                                         "ZRK_ClsWebSrv::EditCommandRule: Cannot create file matching rule");
            return page->RedirectTo("%s",
                                    RuleLink(adding ? "add" : "edit", cid, pid, ZRK_HttpRules::FullId(rule)).c_str());
        }
        // A nested rule has no value form; its content is edited on the list page.
        if (rule->GetRuleType() == ZRK_RULE_NESTED) return page->RedirectTo("%s", ListLink(cid, rid).c_str());
        return ShowRuleForm(context, &rules, rule, cid, adding);
    }

    // A rid that names no rule was answered above, so this catches a POST with no rid at all:
    // posting never creates a rule, only the GET does.
    if (!rule) return m_web.AnswerError(context, 404, ("Invalid rule ID - " + H(rid)).c_str());
    std::string mode = ZRK_ClsWebSrv::GetParam(form, "submit_mode");
    // Handled before any field is read, so a half-filled or invalid form can still be left. It
    // applies to added rules alone; the form of an existing rule has a plain link for Cancel, and
    // the rule stays.
    if (adding && mode == "CANCEL") {
        parent->DeleteRule(rule->GetRuleId());
        return page->RedirectTo("%s", ListLink(cid, pid).c_str());
    }
    uint32_t type = 0;
    if (!form->IsFieldExists("rule_type"))
        return m_web.AnswerFormError(context, 400, "ZRK_ClsWebSrv::AddCommandRule: cannot get rule type post data");
    // The kind has to be known before the change below, which deletes the old rule first; an
    // unknown number must not cost the user that rule.
    if (!ZRK_ClsWebSrv::GetParam(form, "rule_type", &type) || !ZRK_SearchRuleFactory::IsKnownKind(type))
        return m_web.AnswerFormError(context, 400,
                                     ("Invalid rule type - " + H(ZRK_ClsWebSrv::GetParam(form, "rule_type"))).c_str());
    std::string error;
    // Worked out before the rule is replaced, since afterwards the two kinds are equal and the
    // redirect further down would be missed.
    const int typeChanged = type != rule->GetRuleType();
    if (typeChanged) {
        // The new kind takes the rule's place: same id, same position.
        const uint32_t id = rule->GetRuleId(), position = parent->GetRulePos(id);
        // Id and position are read above because the delete ends the rule; the pointer is cleared
        // so that the old object is not used again. A rule with id 4 at position 1 thus returns as
        // the new kind with id 4 at position 1, and addresses holding its rid stay valid. The
        // posted operator and value are not read in this case, as they were entered for the old
        // kind.
        parent->DeleteRule(id);
        rule = nullptr;
        if (!parent->AddRule(&factory, type, &rule, position, id) || !rule)
            return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::AddCommandRule: cannot create new rule object");
    } else {
        // The operator is optional, and is set before the value. When the posted text is no
        // number, SetRuleOperator is not called and error stays empty, which is when the general
        // message is used.
        uint32_t op = 0;
        if (form->IsFieldExists("rule_operator") &&
            (!ZRK_ClsWebSrv::GetParam(form, "rule_operator", &op) || !rules.SetRuleOperator(rule, op, &error)))
            return m_web.AnswerFormError(context, 400, error.empty() ? "Invalid operator." : H(error).c_str());
        if (!rules.SetRuleValue(rule, form, &error)) return m_web.AnswerFormError(context, 400, H(error).c_str());
    }
    // By now the form's values are in the copy, so what the user typed is still there when the
    // picker leads back to the form. No CheckRule yet: the rule may be incomplete until its value
    // is picked.
    if (mode == "SELECT-CATEGORY" || mode == "SELECT-ATTRIBUTES" || mode == "SELECT-EXIF")
        return ShowRulePicker(context, &rules, rule, cid, mode.c_str(), adding);
    if (mode == "SELECT-NESTED-RULES") {
        // Passes for a rule that was nested before and for one this same post has just turned into
        // a nested one.
        if (rule->GetRuleType() != ZRK_RULE_NESTED)
            return m_web.AnswerError(
                context, 400,
                Text("ZRK_ClsWebSrv::RuleSelectNestedRules: Invalid rule type - %lu", rule->GetRuleType()).c_str());
        return page->RedirectTo("%s", ListLink(cid, ZRK_HttpRules::FullId(rule)).c_str());
    }
    // Another kind, or a value picked: the form again (by its own address,
    // so that a reload posts nothing), to fill in and save.
    if (typeChanged || mode == "PICKED")
        return page->RedirectTo("%s", RuleLink(adding ? "add" : "edit", cid, pid, ZRK_HttpRules::FullId(rule)).c_str());
    // Runs at the final save alone, since the steps above have to accept unfinished rules. The
    // values are in the copy already when it refuses; a rule left that way is still subject to the
    // IsValid check when the top list is saved.
    if (!ZRK_HttpRules::CheckRule(rule, &error)) return m_web.AnswerFormError(context, 400, H(error).c_str());
    return page->RedirectTo("%s", ListLink(cid, pid).c_str());
}

// Needs no pid, because the rule knows its parent. The delete changes the copy, so it takes effect
// in the command when the top list is saved.
int ZRK_ClsWebSrvRules::DeleteCommandRule(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_MutexLock config(GetConfigLock());
    uint32_t cid = 0;
    ZRK_ClsCommand* copy = FindRuleCommand(context, "ZRK_ClsWebSrv::DeleteCommandRule: Invalid command ID - %lu", &cid);
    if (!copy) return 1;
    std::string rid = ZRK_ClsWebSrv::GetParam(context->urlParams, "rid");
    if (rid.empty()) return m_web.AnswerError(context, 404, "ZRK_ClsWebSrv::DeleteCommandRule: cannot access rule ID");
    ZRK_SearchRule* rule = FindRule(copy, rid);
    if (!rule)
        return m_web.AnswerError(context, 404,
                                 ("ZRK_ClsWebSrv::DeleteCommandRule: invalid rule ID - " + H(rid)).c_str());
    // The top list can be found by its id but has no parent to be deleted from, so it is refused
    // here.
    ZRK_SearchRuleList* parent = rule->GetParent();
    if (!parent) return m_web.AnswerError(context, 400, "ZRK_ClsWebSrv::DeleteCommandRule: internal error");
    // Taken before the delete, after which rule must not be used any more.
    std::string pid = ZRK_HttpRules::FullId(parent);
    parent->DeleteRule(rule->GetRuleId());
    return context->reply->GetPage()->RedirectTo("%s", ListLink(cid, pid).c_str());
}

// ---- pickers -----------------------------------------------------------------------

int ZRK_ClsWebSrvRules::SelectRuleValue(tagZRK_HTTP_WEB_DATA* context, const char* which)
{
    ZRK_MutexLock config(GetConfigLock());
    uint32_t cid = 0;
    ZRK_ClsCommand* copy =
        FindRuleCommand(context, "ZRK_ClsWebSrv::CommandRuleSelectCategory: Invalid command ID - %lu", &cid);
    if (!copy) return 1;
    std::string rid = ZRK_ClsWebSrv::GetParam(context->urlParams, "rid");
    ZRK_SearchRule* rule = FindRule(copy, rid);
    // A missing rid ends here as well, since FindRule gives null for an empty id. The parent is
    // required because ShowRulePicker builds its link from it.
    if (!rule || !rule->GetParent())
        return m_web.AnswerError(context, 404,
                                 ("ZRK_ClsWebSrv::CommandRuleSelectCategory: Invalid rule ID - " + H(rid)).c_str());
    ZRK_HttpRules rules(m_userConfig, m_userConfig->GetPluginList(), m_userConfig->GetExifTags(),
                        context->session.token, cid);
    // With adding 0 the picker leads back to the edit form, where Cancel keeps the rule.
    return ShowRulePicker(context, &rules, rule, cid, which, 0);
}

// The three select pages differ in this word alone. The words are the same as the submit_mode
// values of the rule form, so both ways into ShowRulePicker agree.
int ZRK_ClsWebSrvRules::CommandRuleSelectCategory(tagZRK_HTTP_WEB_DATA* context)
{
    return SelectRuleValue(context, "SELECT-CATEGORY");
}

int ZRK_ClsWebSrvRules::CommandRuleSelectAttributes(tagZRK_HTTP_WEB_DATA* context)
{
    return SelectRuleValue(context, "SELECT-ATTRIBUTES");
}

int ZRK_ClsWebSrvRules::CommandRuleSelectExifTag(tagZRK_HTTP_WEB_DATA* context)
{
    return SelectRuleValue(context, "SELECT-EXIF");
}

// Answers with XML data, not a page. A missing plugin number or a failed lookup returns 0 without
// an answer of its own, unlike the pages above.
int ZRK_ClsWebSrvRules::PluginGetCategories(tagZRK_HTTP_WEB_DATA* context)
{
    uint32_t plugin = 0;
    if (!ZRK_ClsWebSrv::GetParam(context->urlParams, "plugin", &plugin)) return 0;
    ZRK_StringList lines;
    std::string error;
    {
        // The block keeps the lock just for reading the plugin list; lines is declared outside it,
        // so the reply is built after the lock is released. The command id is 0 because no command
        // is involved.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_HttpRules rules(m_userConfig, m_userConfig->GetPluginList(), m_userConfig->GetExifTags(),
                            context->session.token, 0);
        if (!rules.PluginGetCategories(plugin, &lines, &error)) return 0;
    }
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    context->reply->GetData()->SetContentType("text/xml; charset=utf-8");
    return context->reply->GetData()->SetData(&lines);
}
