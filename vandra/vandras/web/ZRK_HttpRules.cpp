/*
 * Turns the search rules of a command into HTML and posted form fields back into rules.
 * ShowRuleList writes the table of rules, ShowRule the form of one rule, and the RuleSelect
 * methods the pickers whose forms post the same field names. SetRuleOperator and SetRuleValue read
 * those fields into the rule, and CheckRule then tells whether it is complete. Both directions
 * rest on the same small tables by rule type (KindOf, GetRuleOperators, FoldsCase,
 * SecondIsNumber), so a new type must be entered there for the form and its reading to agree. Page
 * methods return 0 as soon as a write fails.
 */
#include "web/ZRK_HttpRules.h"

#include "web/ZRK_WebPage.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_String.h"
#include "base/WPQ_FileAttributes.h"
#include "base/ZRK_StringList.h"
#include "http/WPQ_WebEscape.h"
#include "http/ZRK_HttpPage.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "modules/ZRK_ClsModule.h"
#include "modules/ZRK_ClsModuleList.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleName.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// How a kind keeps its value.
enum ValueKind { kNoValue, kText, kNumber, kExtensions, kAttributes };

// Decides which setter and getter of the rule hold its first value: Number1 for numbers and
// attributes, the text for most others. Dates, hours, binary patterns, categories and image tags
// fall to kText, and so does an unknown type. AddValueRow, SetRuleValue and CheckRule all go by
// this answer.
ValueKind KindOf(uint32_t type)
{
    switch (type) {
    case ZRK_RULE_NESTED: return kNoValue;
    case ZRK_RULE_EXTENSION: return kExtensions;
    case ZRK_RULE_SIZE:
    case ZRK_RULE_ACCESS_AGE:
    case ZRK_RULE_CREATION_AGE:
    case ZRK_RULE_MODIFICATION_AGE:
    case ZRK_RULE_NAME_LENGTH: return kNumber;
    case ZRK_RULE_ATTRIBUTES: return kAttributes;
    default: return kText;
    }
}

// A range test, so it holds only while the age types are numbered in one run from access to
// modification; the same goes for IsDate and IsHour.
bool IsAge(uint32_t type)
{
    return type >= ZRK_RULE_ACCESS_AGE && type <= ZRK_RULE_MODIFICATION_AGE;
}

bool IsDate(uint32_t type)
{
    return type >= ZRK_RULE_ACCESS_DATE && type <= ZRK_RULE_MODIFICATION_DATE;
}

bool IsHour(uint32_t type)
{
    return type >= ZRK_RULE_ACCESS_HOUR && type <= ZRK_RULE_MODIFICATION_HOUR;
}

// These operators name a period themselves, so an age rule with one of them needs neither a value
// nor units and the form hides both rows.
bool IsCalendar(uint32_t op)
{
    return op >= ZRK_RULE_OP_TODAY && op <= ZRK_RULE_OP_YEAR;
}

// The operators that take two values, a lower and an upper one; they bring up the "To" row.
bool IsRange(uint32_t op)
{
    return op == ZRK_RULE_OP_IN || op == ZRK_RULE_OP_NI;
}

// The kinds whose texts may compare without regard to case.
bool FoldsCase(uint32_t type)
{
    // AddOperatorRows draws the "Ignore case" box by this test and SetRuleValue reads it by the
    // same one. If the two differed, a type whose box is not drawn would lose the flag with each
    // posted rule form.
    return (type >= ZRK_RULE_FILE_NAME && type <= ZRK_RULE_BASE_NAME) || type == ZRK_RULE_TEXT ||
           type == ZRK_RULE_CATEGORY || type == ZRK_RULE_EXIF_TAG || type == ZRK_RULE_DIRECTORY ||
           type == ZRK_RULE_PATH_COMPONENT;
}

// The value of the second field: a number for the binary pattern's position.
bool SecondIsNumber(uint32_t type)
{
    // A binary rule is mixed: its pattern is text (kText in KindOf), but its second value is a
    // number, kept in Number2.
    return KindOf(type) == kNumber || type == ZRK_RULE_BINARY;
}

// The index is the unit number that the form posts and the rule stores, so the order must stay.
// The counts 5 and 4 are repeated in AddOperatorRows and SetRuleValue and must change along with
// these arrays.
const char* const kSizeUnits[] = {"Bytes", "KB", "MB", "GB", "TB"};
const char* const kAgeUnits[] = {"Days", "Weeks", "Months", "Years"};

// A missing field and an empty one both give "", so callers that must tell them apart ask
// IsFieldExists first. The bytes are taken by length and then passed on as a C string, which ends
// at the first zero byte.
std::string Posted(ZRK_ConfigObj* fields, const char* name)
{
    const char* data = nullptr;
    uint32_t length = 0;
    if (!fields->GetFieldData(name, &data, &length)) return "";
    return WPQ_WebEscape::FromPrintable(std::string(data, length).c_str());
}

// Asks a style function about each operator the type offers and lists those for which the row is
// shown, separated by blanks. For a size rule and GetUnitsRowStyle this gives "0 7 1 2 3 4 5 6 21
// 22". The data-ops attributes carry it, so the page knows the answer for the other operators and
// not just for the selected one.
std::string OpsList(uint32_t type, const char* (*style)(uint32_t, uint32_t))
{
    std::string list;
    // The text is compared as a whole, so the style functions must return exactly this string for
    // a visible row; another spelling of the same style would drop the operator from the list.
    for (uint32_t op : ZRK_HttpRules::GetRuleOperators(type))
        if (strcmp(style(type, op), "display: table-row;") == 0) list += (list.empty() ? "" : " ") + std::to_string(op);
    return list;
}

// Just a hint inside an empty entry; nothing here checks a value against it. Date and hour rules
// use it for both of their values.
const char* Placeholder(uint32_t type)
{
    if (IsDate(type)) return "YYYY/MM/DD";
    if (IsHour(type)) return "HH:MM:SS";
    if (type == ZRK_RULE_BINARY) return "4D 5A 90";
    if (type == ZRK_RULE_EXTENSION) return "jpg png gif";
    return "";
}
} // namespace

// The plug-in list and the image tags may be null; the methods test for that and then offer or
// accept no plug-in or tag. The objects behind the pointers must outlive this one. A null token
// becomes an empty one.
ZRK_HttpRules::ZRK_HttpRules(WPQ_ConfigUser* userConfig, const ZRK_ClsModuleList* plugins,
                             const ZRK_ConfigObj* exifTags, const char* token, uint32_t commandId)
    : m_userConfig(userConfig), m_plugins(plugins), m_exifTags(exifTags), m_token(token ? token : ""),
      m_commandId(commandId)
{
}

// ---- kinds -------------------------------------------------------------------------

const char* ZRK_HttpRules::GetRuleValueDescription(uint32_t type)
{
    // The numbers are rule types. GetRuleOperators uses 19, 20 and 22 as well, but there they are
    // operators.
    switch (type) {
    case 19:
    case 20:
    case 22:
    case 23: return "Rule Value";
    default: return WPQ_GetRuleTypeLabel(type);
    }
}

const char* ZRK_HttpRules::GetRuleIcon(uint32_t type)
{
    switch (type) {
    case ZRK_RULE_NESTED: return "resources/profiles_16px.png";
    case ZRK_RULE_FILE_NAME:
    case ZRK_RULE_FILE_PATH:
    case ZRK_RULE_FULL_NAME:
    case ZRK_RULE_DIR_NAME:
    case ZRK_RULE_BASE_NAME:
    case ZRK_RULE_PATH_COMPONENT:
    case ZRK_RULE_NAME_LENGTH: return "resources/name_16px.png";
    case ZRK_RULE_EXTENSION: return "resources/extension_16px.png";
    case ZRK_RULE_SIZE: return "resources/size_16px.png";
    case ZRK_RULE_ACCESS_AGE:
    case ZRK_RULE_CREATION_AGE:
    case ZRK_RULE_MODIFICATION_AGE:
    case ZRK_RULE_ACCESS_HOUR:
    case ZRK_RULE_CREATION_HOUR:
    case ZRK_RULE_MODIFICATION_HOUR: return "resources/time_16px.png";
    case ZRK_RULE_ATTRIBUTES: return "resources/attr_16px.png";
    case ZRK_RULE_BINARY: return "resources/bin_16px.png";
    case ZRK_RULE_TEXT: return "resources/text_16px.png";
    case ZRK_RULE_CATEGORY: return "resources/plugin_16px.png";
    case ZRK_RULE_ACCESS_DATE:
    case ZRK_RULE_CREATION_DATE:
    case ZRK_RULE_MODIFICATION_DATE: return "resources/date_16px.png";
    case ZRK_RULE_EXIF_TAG: return "resources/image_16px.png";
    case ZRK_RULE_OWNER: return "resources/user_16px.png";
    case ZRK_RULE_DIRECTORY: return "resources/folder_16px.png";
    default: return "resources/ask_16px.png";
    }
}

// Names the type in the type menu and in the icon titles of the list. The label in front of the
// value comes from GetRuleValueDescription instead, so the two may differ for one type.
const char* ZRK_HttpRules::GetRuleTypeName(uint32_t type)
{
    switch (type) {
    case ZRK_RULE_BASE_NAME: return "File Name without Extension";
    case ZRK_RULE_EXTENSION: return "File Extension";
    case ZRK_RULE_EXIF_TAG: return "Image Tag";
    case ZRK_RULE_OWNER: return "Owner Name";
    case ZRK_RULE_DIRECTORY: return "Located in Directory";
    case ZRK_RULE_PATH_COMPONENT: return "Any Part of the Path";
    default: return WPQ_GetRuleTypeLabel(type);
    }
}

// The text is the row's label and also part of SetRuleValue's message, as in "Enter a number as
// the Position value."
const char* ZRK_HttpRules::GetSecondValueDescription(uint32_t type)
{
    return type == ZRK_RULE_BINARY ? "Position" : "To";
}

// Sizes show their units with whatever operator, ages only while a number is entered, that is with
// no calendar operator.
const char* ZRK_HttpRules::GetUnitsRowStyle(uint32_t type, uint32_t op)
{
    if (type == ZRK_RULE_SIZE || (IsAge(type) && !IsCalendar(op))) return "display: table-row;";
    return "display: none;";
}

// Hides the row for ages alone: date rules keep their value row with a calendar operator too.
const char* ZRK_HttpRules::GetValueRowStyle(uint32_t type, uint32_t op)
{
    return IsAge(type) && IsCalendar(op) ? "display: none;" : "display: table-row;";
}

// The narrow entry leaves room for the button beside it. The three types must be the same as in
// GetSelectValueStyle, which shows that button.
const char* ZRK_HttpRules::GetValueEntryStyle(uint32_t type)
{
    return type == ZRK_RULE_NESTED || type == ZRK_RULE_ATTRIBUTES || type == ZRK_RULE_CATEGORY ? "width: 208px;"
                                                                                               : "width: 275px;";
}

const char* ZRK_HttpRules::GetSelectValueStyle(uint32_t type)
{
    return type == ZRK_RULE_NESTED || type == ZRK_RULE_ATTRIBUTES || type == ZRK_RULE_CATEGORY ? "display: inline;"
                                                                                               : "display: none;";
}

// The binary type comes first because its second value is a position and not the end of a range,
// so it is shown with every operator. For the others it takes both a type that knows ranges and a
// range operator: a file name rule gives "display: none;" throughout.
const char* ZRK_HttpRules::GetSecondValueStyle(uint32_t type, uint32_t op)
{
    if (type == ZRK_RULE_BINARY) return "display: table-row;";
    const bool ranged = type == ZRK_RULE_SIZE || IsAge(type) || IsDate(type) || type == ZRK_RULE_DIRECTORY ||
                        type == ZRK_RULE_NAME_LENGTH || IsHour(type);
    return ranged && IsRange(op) ? "display: table-row;" : "display: none;";
}

// The one source of the operators of a type: ShowRule builds the menu from it, in this order, and
// SetRuleOperator refuses what is not in it. So an operator added here is at once offered and
// accepted. The order is that of the menu and not of the numbers; directories, for instance, have
// 5 and 6 after 13.
std::vector<uint32_t> ZRK_HttpRules::GetRuleOperators(uint32_t type)
{
    static const std::vector<uint32_t> text = {0, 7, 8, 9, 10, 11, 12, 13, 19, 20, 21, 22};
    static const std::vector<uint32_t> directory = {0, 7, 8, 9, 10, 11, 12, 13, 5, 6, 19, 20, 21, 22};
    static const std::vector<uint32_t> size = {0, 7, 1, 2, 3, 4, 5, 6, 21, 22};
    static const std::vector<uint32_t> length = {0, 7, 1, 2, 3, 4, 5, 6};
    static const std::vector<uint32_t> time = {0, 7, 1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18};
    static const std::vector<uint32_t> binary = {0, 7, 8, 9, 10, 11, 12, 13};
    static const std::vector<uint32_t> content = {0, 7, 8, 9, 10, 11, 12, 13, 21, 22};
    switch (type) {
    // The empty list makes ShowRule leave out the operator row and SetRuleOperator refuse whatever
    // is posted.
    case ZRK_RULE_NESTED: return {};
    case ZRK_RULE_EXTENSION: return {0, 7};
    case ZRK_RULE_SIZE: return size;
    case ZRK_RULE_NAME_LENGTH: return length;
    case ZRK_RULE_ATTRIBUTES: return {10, 11, 0, 7};
    case ZRK_RULE_BINARY: return binary;
    case ZRK_RULE_TEXT: return content;
    case ZRK_RULE_DIRECTORY: return directory;
    default:
        if (IsAge(type) || IsDate(type)) return time;
        // Hours share the list of the name length, which lacks the operators 14 to 18 that ages
        // and dates have.
        if (IsHour(type)) return length;
        return text;
    }
}

// ---- the rule list -----------------------------------------------------------------

std::string ZRK_HttpRules::RuleLink(const char* command, const char* parentId, const char* ruleId) const
{
    // With command id 7, RuleLink("edit_command_rule", "2", "4") gives
    // "edit_command_rule?cid=7&pid=2&rid=4"; a null id leaves its part out. The result is a plain
    // URL, so it still has to be escaped when it goes into an attribute.
    std::string link = std::string(command) + "?cid=" + std::to_string(m_commandId);
    if (parentId) link += std::string("&pid=") + WPQ_WebEscape::Url(parentId);
    if (ruleId) link += std::string("&rid=") + WPQ_WebEscape::Url(ruleId);
    return link;
}

// Writes one table row per direct member of the list. A nested list takes a single row with a
// summary; its own rules appear on the page that its link opens.
int ZRK_HttpRules::ShowRuleList(ZRK_HttpPage* page, ZRK_SearchRuleList* list)
{
    std::string listId = ZRK_HttpRules::FullId(list);
    const uint32_t count = list->GetRuleCount();
    int done = page->AddText("<div class='table_frame'><table class='rules' id='rules_table'><thead><tr><th "
                             "class='icon'></th><th>Rule</th><th class='tools'>Tools</th></tr></thead><tbody>");
    uint32_t i = 0;
    for (auto* item = list->GetRuleList()->GetHead(); done && item; item = item->GetNext(), ++i) {
        ZRK_SearchRule* rule = item->GetValue();
        const uint32_t type = rule->GetRuleType();
        std::string id = ZRK_HttpRules::FullId(rule);
        char text[ZRK_NAME_SIZE] = "";
        if (type == ZRK_RULE_NESTED) {
            // The cast is unchecked and relies on the type: a rule that reports ZRK_RULE_NESTED
            // must be a ZRK_SearchRuleList.
            auto* nested = static_cast<ZRK_SearchRuleList*>(rule);
            // Gives for example "Nested Rules: Match Any Rule (OR), 1 rule", and "2 rules" for
            // two. A logic other than 0 means that all must match.
            snprintf(text, sizeof text, "Nested Rules: %s, %lu rule%s",
                     nested->GetRuleLogic() ? "Match All Rules (AND)" : "Match Any Rule (OR)",
                     (unsigned long)nested->GetRuleCount(), nested->GetRuleCount() == 1 ? "" : "s");
        } else {
            rule->BuildDescription(text, sizeof text);
        }
        // A nested list opens as a rule list under its own id. Another rule opens in the rule
        // form, which gets the id of the list around it as "pid" as well.
        std::string edit = type == ZRK_RULE_NESTED ? RuleLink("edit_command_rules", nullptr, id.c_str())
                                                   : RuleLink("edit_command_rule", listId.c_str(), id.c_str());
        // A lone row is both first and last, so that case is tested before the others. Three rules
        // get "fr", "nr" and "lr".
        const char* rowClass = count == 1 ? "qzr" : i == 0 ? "fr" : i + 1 == count ? "lr" : "nr";
        // Editing is a plain link, while deleting is a small POST form of its own in each row,
        // which sends the token along.
        done = page->AddString("<tr rid='%s' class='%s'><td class='icon'><img src='%s' alt='' title='%s'></td>"
                               "<td class='rule_text'><a class='nf' href='%s'>%s</a></td><td class='tools'>",
                               H(id).c_str(), rowClass, GetRuleIcon(type), GetRuleTypeName(type), H(edit).c_str(),
                               H(text).c_str()) &&
               page->AddString("<a class='nf' href='%s' title='Edit Rule' aria-label='Edit Rule'><img "
                               "src='resources/options_16px.png' alt=''></a>",
                               H(edit).c_str()) &&
               page->AddString("<form class='inline' method='POST' action='%s'><input type='hidden' name='token' "
                               "value='%s'><button type='submit' class='icon' title='Delete Rule' aria-label='Delete "
                               "Rule'><img src='resources/delete_16px.png' alt=''></button></form></td></tr>",
                               H(RuleLink("delete_command_rule", nullptr, id.c_str())).c_str(), H(m_token).c_str());
    }
    return done && page->AddText("</tbody></table></div>");
}

// ---- the rule form -----------------------------------------------------------------

std::string ZRK_HttpRules::ExifTagName(ZRK_SearchRule* rule) const
{
    // The text in the second value wins over the number in Number1. Without a text the number is
    // looked up in the tag list, where a field's name is the label and its value the decimal tag
    // number. A number that is not listed, say 271, shows as "Tag 271", and 0 as an empty entry.
    if (rule->GetValue2()[0]) return rule->GetValue2();
    if (m_exifTags)
        for (ZRK_Field* field = m_exifTags->GetFieldList()->GetHead(); field; field = field->GetNext())
            if (field->GetName() && field->GetValue() && strtoull(field->GetValue(), nullptr, 10) == rule->GetNumber1())
                return field->GetName();
    return rule->GetNumber1() ? "Tag " + std::to_string(rule->GetNumber1()) : "";
}

// The entry, its read-only state and the button next to it depend on the kind. The buttons submit
// the whole form, and the value of "submit_mode" tells which picker was asked for.
int ZRK_HttpRules::AddValueRow(ZRK_HttpPage* page, ZRK_SearchRule* rule)
{
    const uint32_t type = rule->GetRuleType();
    const uint32_t op = rule->GetOperator();
    std::string value, button;
    const char* readonly = "";
    switch (KindOf(type)) {
    case kNoValue: {
        auto* nested = static_cast<ZRK_SearchRuleList*>(rule);
        // A summary such as "3 rules, Match All Rules (AND)". It is posted as "rule_value" like
        // any other entry, but SetRuleValue passes over it for this kind.
        value = std::to_string(nested->GetRuleCount()) + (nested->GetRuleCount() == 1 ? " rule, " : " rules, ") +
                (nested->GetRuleLogic() ? "Match All Rules (AND)" : "Match Any Rule (OR)");
        readonly = " readonly";
        button = "<button type='submit' name='submit_mode' value='SELECT-NESTED-RULES' class='button select'>Edit "
                 "Rules</button>";
        break;
    }
    case kAttributes: {
        char text[ZRK_NAME_SIZE] = "";
        // The visible text is for reading only. The bits travel in the hidden "rule_attributes"
        // field, from which SetRuleValue takes them, so saving the form without opening the picker
        // keeps them.
        WPQ_BuildAttributesText(uint32_t(rule->GetNumber1()), text, sizeof text);
        value = text;
        readonly = " readonly";
        button = "<button type='submit' name='submit_mode' value='SELECT-ATTRIBUTES' class='button "
                 "select'>Select...</button><input type='hidden' name='rule_attributes' value='" +
                 std::to_string(rule->GetNumber1()) + "'>";
        break;
    }
    case kNumber: value = std::to_string(rule->GetNumber1()); break;
    default: value = rule->GetValue(); break;
    }
    // A category is of kind kText, so its entry stays editable and the button is added after the
    // switch. This lets a user type a category that the picker cannot list.
    if (type == ZRK_RULE_CATEGORY)
        button = "<button type='submit' name='submit_mode' value='SELECT-CATEGORY' class='button "
                 "select'>Select...</button>";
    // The row is written even when it is hidden, and the browser posts hidden entries too. The
    // length limit counts characters, while SetRuleValue counts bytes, so the check there is still
    // needed for texts beyond ASCII.
    return page->AddString("<tr id='rule_value_row' style='%s' data-ops='%s'><td><label for='rule_value'>%s:</label>"
                           "</td><td><input type='text' id='rule_value' name='rule_value' maxlength='%lu' value='%s' "
                           "style='%s' placeholder='%s'%s> <span style='%s'>%s</span></td></tr>",
                           GetValueRowStyle(type, op), OpsList(type, GetValueRowStyle).c_str(),
                           GetRuleValueDescription(type), (unsigned long)(ZRK_RULE_TEXT_SIZE - 1), H(value).c_str(),
                           GetValueEntryStyle(type), Placeholder(type), readonly, GetSelectValueStyle(type),
                           button.c_str());
}

// Writes the rows below the value: the second value, the units and the switches, as far as the
// type has them. The operator menu itself comes from ShowRule.
int ZRK_HttpRules::AddOperatorRows(ZRK_HttpPage* page, ZRK_SearchRule* rule)
{
    const uint32_t type = rule->GetRuleType();
    const uint32_t op = rule->GetOperator();
    // The plug-in entry is read-only but has a name, so it is posted and keeps its value. The
    // image tag entry has no name and is not posted; the rule keeps its tag until the picker sends
    // "rule_exif_tag".
    int done = 1;
    // The plug-in of a category and the tag of an image rule have rows of their own.
    if (done && type == ZRK_RULE_CATEGORY)
        done = page->AddString("<tr id='rule_plugin_row'><td><label for='rule_value2'>Classification Plugin:</label>"
                               "</td><td><input type='text' id='rule_value2' name='rule_value2' value='%s' readonly "
                               "placeholder='Any plugin'></td></tr>",
                               H(rule->GetValue2()).c_str());
    else if (done && type == ZRK_RULE_EXIF_TAG)
        done = page->AddString("<tr id='rule_tag_row'><td><label for='rule_tag'>Image Tag:</label></td><td><input "
                               "type='text' id='rule_tag' value='%s' readonly style='width: 208px;'> <button "
                               "type='submit' name='submit_mode' value='SELECT-EXIF' class='button "
                               "select'>Select...</button></td></tr>",
                               H(ExifTagName(rule)).c_str());
    else if (done && type != ZRK_RULE_NESTED && type != ZRK_RULE_ATTRIBUTES && type != ZRK_RULE_EXTENSION) {
        // Must go by the same test as SetRuleValue, or the value would be read from one member of
        // the rule and stored into another.
        std::string second = SecondIsNumber(type) ? std::to_string(rule->GetNumber2()) : std::string(rule->GetValue2());
        // Written for each remaining type, even one that has no second value: a file name rule
        // gets the row hidden and with an empty data-ops.
        done = page->AddString("<tr id='rule_value2_row' style='%s' data-ops='%s'><td><label for='rule_value2'>%s:"
                               "</label></td><td><input type='text' id='rule_value2' name='rule_value2' "
                               "maxlength='%lu' value='%s' style='width: 275px;' placeholder='%s'></td></tr>",
                               GetSecondValueStyle(type, op), OpsList(type, GetSecondValueStyle).c_str(),
                               GetSecondValueDescription(type), (unsigned long)(ZRK_RULE_TEXT2_SIZE - 1),
                               H(second).c_str(), type == ZRK_RULE_BINARY ? "0" : Placeholder(type));
    }
    // The units of sizes and ages, for both values.
    if (done && (type == ZRK_RULE_SIZE || IsAge(type))) {
        done = page->AddString("<tr id='rule_units_row' style='%s' data-ops='%s'><td><label "
                               "for='rule_units'>Units:</label></td><td><select id='rule_units' name='rule_units'>",
                               GetUnitsRowStyle(type, op), OpsList(type, GetUnitsRowStyle).c_str());
        // The lengths of kSizeUnits and kAgeUnits, which the loop uses as indexes; a greater count
        // would read past the array.
        const uint32_t count = type == ZRK_RULE_SIZE ? 5 : 4;
        for (uint32_t unit = 0; done && unit < count; ++unit)
            done = page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)unit,
                                   rule->GetUnits() == unit ? " selected" : "",
                                   type == ZRK_RULE_SIZE ? kSizeUnits[unit] : kAgeUnits[unit]);
        done = done && page->AddText("</select></td></tr>");
    }
    // The switches.
    if (done && (FoldsCase(type) || type == ZRK_RULE_SIZE)) {
        // An unticked box is not posted at all, so the form alone cannot say "off". SetRuleValue
        // takes the hidden "rule_form" field as the sign that a missing box means off.
        done = page->AddText("<tr id='rule_options_row'><td>Options:</td><td>");
        if (done && FoldsCase(type))
            done = page->AddString("<label class='check'><input type='checkbox' id='rule_ignore_case' "
                                   "name='rule_ignore_case'%s> Ignore case</label>",
                                   rule->GetFlags() & ZRK_RULE_FLAG_IGNORE_CASE ? " checked" : "");
        if (done && type == ZRK_RULE_SIZE)
            done = page->AddString("<label class='check'><input type='checkbox' id='rule_size_on_disk' "
                                   "name='rule_size_on_disk'%s> Compare the size on disk</label>",
                                   rule->GetFlags() & ZRK_RULE_FLAG_SIZE_ON_DISK ? " checked" : "");
        done = done && page->AddText("</td></tr>");
    }
    return done;
}

// Writes table rows only, without the form and table around them, which the caller has to supply.
// The type menu comes first, then the operators of that type, the value and the rows that depend
// on both.
int ZRK_HttpRules::ShowRule(ZRK_HttpPage* page, ZRK_SearchRule* rule)
{
    const uint32_t type = rule->GetRuleType();
    // Owns the list of types that the loop below walks, so it has to live until the menu is
    // written.
    ZRK_SearchRuleFactory factory(m_userConfig, 1);
    // The field "rule_form" marks this form. The pickers do not send it, and SetRuleValue leaves
    // the rule's flags alone without it.
    int done = page->AddString("<tr id='rule_type_row'><td><label for='rule_type'>Rule Type:</label></td><td><input "
                               "type='hidden' name='rid' value='%s'><input type='hidden' name='rule_form' value='1'>"
                               "<select id='rule_type' name='rule_type' data-submit-mode='SAVE'>",
                               H(ZRK_HttpRules::FullId(rule)).c_str());
    for (auto* item = factory.GetRuleList()->GetHead(); done && item; item = item->GetNext())
        done =
            page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)item->GetValue()->kind,
                            item->GetValue()->kind == type ? " selected" : "", GetRuleTypeName(item->GetValue()->kind));
    done = done && page->AddText("</select></td></tr>");
    std::vector<uint32_t> ops = GetRuleOperators(type);
    if (done && !ops.empty()) {
        done = page->AddText("<tr id='rule_operator_row'><td><label for='rule_operator'>Operator:</label></td><td>"
                             "<select id='rule_operator' name='rule_operator'>");
        // If the rule's operator is not among those of its type, no option is marked and the
        // browser selects the first one.
        for (uint32_t op : ops)
            done = done &&
                   page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)op,
                                   op == rule->GetOperator() ? " selected" : "", ZRK_SearchRule::GetOpDescriptor(op));
        done = done && page->AddText("</select></td></tr>");
    }
    return done && AddValueRow(page, rule) && AddOperatorRows(page, rule);
}

// ---- reading the rule form -------------------------------------------------------

int ZRK_HttpRules::SetRuleOperator(ZRK_SearchRule* rule, uint32_t op, std::string* error)
{
    // The operators depend on the type, so the rule must have its final type before this call. An
    // operator that is not offered leaves the rule unchanged.
    for (uint32_t offered : GetRuleOperators(rule->GetRuleType()))
        if (offered == op) {
            rule->SetOperator(op);
            return 1;
        }
    *error = "The operator is not valid for this rule";
    return 0;
}

// Takes over the posted fields that suit the rule's type and leaves the values of missing fields
// as they are, so it serves the rule form and the pickers alike. It stops at the first bad field
// with a message and returns 0; the fields stored before that one stay changed, so after a failure
// the rule must not be taken as untouched.
int ZRK_HttpRules::SetRuleValue(ZRK_SearchRule* rule, ZRK_ConfigObj* fields, std::string* error)
{
    const uint32_t type = rule->GetRuleType();
    const ValueKind kind = KindOf(type);
    uint64_t number = 0;
    // Sets the message and gives back 0, so that a branch can leave the method in one statement.
    auto fail = [&](const std::string& text) {
        *error = text;
        return 0;
    };
    // For nested lists and attributes the posted text is a read-only description and not a value,
    // so it is skipped.
    if (fields->IsFieldExists("rule_value") && kind != kNoValue && kind != kAttributes) {
        std::string value = Posted(fields, "rule_value");
        // Name and extension rules have setters of their own. The casts give null for other
        // classes, and the value then goes through the general SetValue.
        auto* name = dynamic_cast<ZRK_SearchRuleName*>(rule);
        auto* extensions = dynamic_cast<ZRK_SearchRuleExt*>(rule);
        if (kind == kNumber) {
            if (!ParseDecimal(value, 19, &number)) return fail("Enter a number as the rule value.");
            rule->SetNumber1(number);
        } else if (extensions) {
            if (!extensions->SetExtData(value.c_str()))
                return fail("Enter up to 8 extensions separated by blanks, \",\" or \";\".");
        } else if (value.size() >= ZRK_RULE_TEXT_SIZE ||
                   !(name ? name->SetName(value.c_str()) : rule->SetValue(value.c_str()))) {
            // Reached by a text of ZRK_RULE_TEXT_SIZE bytes or more, one above the entry's limit,
            // and also when the setter itself refuses the text.
            return fail("The rule value is too long.");
        }
    }
    // Attributes arrive in two forms: as one number from the hidden field of the rule form, or as
    // one field per ticked box from the picker.
    if (type == ZRK_RULE_ATTRIBUTES) {
        if (fields->IsFieldExists("rule_attributes")) {
            // The known bits are widened before they are inverted, so the upper 32 bits of the
            // number are checked as well. With a 32-bit mask a stray high bit would slip through.
            if (!ParseDecimal(Posted(fields, "rule_attributes"), 19, &number) || (number & ~uint64_t(WPQ_ATTR_KNOWN)))
                return fail("Invalid file attributes.");
            rule->SetNumber1(number);
        }
        // The marker is needed because a picker with no box ticked sends no "rule_attr" field; the
        // mask then stays 0 and clears the attributes.
        if (fields->IsFieldExists("rule_attr_form")) {
            uint64_t mask = 0;
            // Walks the whole field list because the ticked boxes share one name. Two fields with
            // the named bits 1 and 32 give the mask 33.
            for (ZRK_Field* field = fields->GetFieldList()->GetHead(); field; field = field->GetNext()) {
                if (!field->GetName() || strcmp(field->GetName(), "rule_attr") != 0) continue;
                // The name is looked up with the number cut to 32 bits, so the upper limit is
                // tested too: 4294967297 would otherwise pass as bit 1.
                if (!ParseDecimal(field->GetValue() ? field->GetValue() : "", 19, &number) ||
                    !WPQ_GetFileAttributeName(uint32_t(number)) || number > 0xFFFFFFFFull)
                    return fail("Invalid file attributes.");
                mask |= number;
            }
            rule->SetNumber1(mask);
        }
    }
    if (fields->IsFieldExists("rule_value2") && kind != kNoValue && kind != kAttributes && kind != kExtensions) {
        std::string value = Posted(fields, "rule_value2");
        if (SecondIsNumber(type)) {
            // An entry left blank, as it usually is while its row is hidden, counts as 0 and not
            // as an error.
            if (value.empty()) value = "0";
            if (!ParseDecimal(value, 19, &number))
                return fail(std::string("Enter a number as the ") + GetSecondValueDescription(type) + " value.");
            rule->SetNumber2(number);
        } else if (type == ZRK_RULE_CATEGORY && !value.empty() &&
                   (!m_plugins || !m_plugins->IsModuleExists(value.c_str()))) {
            // A plug-in name must be in the list; with no list each name is refused. An empty name
            // passes and means any plug-in.
            return fail("Invalid classification plugin - " + value);
        } else if (!rule->SetValue2(value.c_str())) {
            // The text is stored whatever the operator is, so a second value also stays in the
            // rule while its row is hidden.
            return fail("The second rule value is too long.");
        }
    }
    if (fields->IsFieldExists("rule_units") && (type == ZRK_RULE_SIZE || IsAge(type))) {
        // The number of entries in kSizeUnits or kAgeUnits. Unit 4 is "TB" for a size but is
        // refused for an age, whose last unit is 3, "Years".
        const uint64_t units = type == ZRK_RULE_SIZE ? 5 : 4;
        if (!ParseDecimal(Posted(fields, "rule_units"), 19, &number) || number >= units) return fail("Invalid units.");
        rule->SetUnits(uint32_t(number));
    }
    if (fields->IsFieldExists("rule_exif_tag") && type == ZRK_RULE_EXIF_TAG) {
        // Stays false for a bad number, for a tag that is not listed and when there is no tag
        // list, so all three end in the same message.
        bool known = false;
        if (ParseDecimal(Posted(fields, "rule_exif_tag"), 19, &number) && m_exifTags)
            for (ZRK_Field* field = m_exifTags->GetFieldList()->GetHead(); field && !known; field = field->GetNext())
                known = field->GetValue() && strtoull(field->GetValue(), nullptr, 10) == number;
        if (!known) return fail("Invalid image tag.");
        rule->SetNumber1(number);
        // ExifTagName prefers the second value to the number, so an old text left here would hide
        // the tag just picked.
        rule->SetValue2("");
    }
    if (fields->IsFieldExists("rule_form")) {
        // Starts from the present flags, so that bits without a box on this form are kept.
        uint32_t flags = rule->GetFlags();
        auto set = [&](uint32_t bit, const char* name) {
            // A ticked box without a value of its own posts "on". A missing field gives "" from
            // Posted and so clears the bit.
            flags = (flags & ~bit) | (Posted(fields, name) == "on" ? bit : 0);
        };
        if (FoldsCase(type)) set(ZRK_RULE_FLAG_IGNORE_CASE, "rule_ignore_case");
        if (type == ZRK_RULE_SIZE) set(ZRK_RULE_FLAG_SIZE_ON_DISK, "rule_size_on_disk");
        rule->SetFlags(flags);
    }
    return 1;
}

// Meant to run after the values are set, as it looks at the rule alone and not at the posted
// fields. Its own test comes first and gives a message that names the missing text; the rest is
// left to the rule's IsValid.
int ZRK_HttpRules::CheckRule(ZRK_SearchRule* rule, std::string* error)
{
    const uint32_t type = rule->GetRuleType();
    const uint32_t op = rule->GetOperator();
    // A text to compare with that is missing makes a rule that matches
    // almost nothing; it is asked for rather than taken.
    if (KindOf(type) == kText && type != ZRK_RULE_BINARY && !IsDate(type) && !IsHour(type) && !rule->GetValue()[0] &&
        op != ZRK_RULE_OP_EMPTY && op != ZRK_RULE_OP_NOTEMPTY) {
        *error = std::string("Enter the ") + GetRuleValueDescription(type) + " to compare with.";
        // Not reached with the two operators for empty and not empty, which compare with nothing,
        // nor by binary, date and hour rules, whose missing value is left to IsValid.
        return 0;
    }
    char reason[ZRK_NAME_SIZE] = "";
    if (rule->IsValid(reason, sizeof reason)) return 1;
    *error = reason[0] ? reason : "The rule is not complete.";
    // The general sentence stands in when the rule gives no reason.
    return 0;
}

// ---- pickers -----------------------------------------------------------------------

int ZRK_HttpRules::AddPickerForm(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action)
{
    // Opens the form and leaves it open: the picker adds its choices and must write the closing
    // tag, which each does after its Cancel link. The rule's id and type go along, and
    // "submit_mode" is PICKED.
    return page->AddString("<form method='POST' action='%s' class='picker'>", H(action).c_str()) &&
           page->AddString("<input type='hidden' name='token' value='%s'>", H(m_token).c_str()) &&
           page->AddString("<input type='hidden' name='rid' value='%s'><input type='hidden' name='rule_type' "
                           "value='%lu'><input type='hidden' name='submit_mode' value='PICKED'>",
                           H(ZRK_HttpRules::FullId(rule)).c_str(), (unsigned long)rule->GetRuleType());
}

// Loads the plug-in with that list id and collects its classes with the path of their groups. The
// name is set before the loading, so after a failed load the caller still knows which plug-in it
// was. New entries are added to the vector, which is not cleared first.
int ZRK_HttpRules::LoadCategories(uint32_t pluginId, std::string* name, std::string* mode,
                                  std::vector<Category>* categories, std::string* error)
{
    ZRK_ClsModuleInfo* info = nullptr;
    if (!m_plugins || !m_plugins->GetItem(pluginId, &info) || !info) {
        *error = "Invalid plugin ID - " + std::to_string(pluginId);
        return 0;
    }
    *name = info->GetModuleName();
    // Lives only for this call, so the names are copied into the entries before the module goes.
    ZRK_ClsModule module;
    uint32_t err = 0;
    if (!m_plugins->LoadModule(name->c_str(), &module, &err)) {
        *error = "Cannot load classification plugin - " + *name + " (" + ZRK_GetErrorDescr(err) + ")";
        return 0;
    }
    *mode = module.GetModeName();
    // Every class under the path of its groups, group by group.
    struct Walk {
        static void Group(const ZRK_ClsClassGroup* group, const std::string& path, std::vector<Category>* out)
        {
            // The path grows with the depth: a class "MP4" in the group "Video" inside "Media" is
            // listed under "Media / Video".
            std::string here = path.empty() ? group->GetGroupName() : path + " / " + group->GetGroupName();
            // A group's own classes come before its subgroups. This keeps entries of one group
            // together, which RuleSelectCategory needs for its headings.
            for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext())
                out->push_back({here, item->GetValue()->GetClassName()});
            for (auto* item = group->GetGroupList()->GetHead(); item; item = item->GetNext())
                Group(item->GetValue(), here, out);
        }
    };
    for (auto* item = module.GetGroupList()->GetHead(); item; item = item->GetNext())
        Walk::Group(item->GetValue(), "", categories);
    return 1;
}

// Writes two forms: a GET form that shows the page again for another plug-in, and the picker form
// that posts the category together with the plug-in's name. The id 0xFFFFFFFF means that no
// plug-in was chosen.
int ZRK_HttpRules::RuleSelectCategory(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action,
                                      const char* backLink, uint32_t pluginId)
{
    ZRK_ClsModuleInfo* info = nullptr;
    // An id that is not in the list is treated like no choice, so an outdated link still shows a
    // page.
    if (m_plugins && (pluginId == 0xFFFFFFFF || !m_plugins->GetItem(pluginId, &info))) {
        // The rule's plug-in, else the one commands take by default.
        auto* own = m_plugins->GetListItem(ZRK_ClsModuleList::PluginName(rule->GetValue2()));
        auto* chosen = own ? own : m_plugins->GetHead();
        // With an empty list the id stays invalid, and LoadCategories then supplies the message
        // that is shown.
        pluginId = chosen ? chosen->GetId() : 0xFFFFFFFF;
    }
    std::string name, mode, error;
    std::vector<Category> categories;
    // A failure does not end the page: the message takes the place of the categories, and the menu
    // above still lets the user change to another plug-in.
    int loaded = LoadCategories(pluginId, &name, &mode, &categories, &error);
    int done = page->AddText("<div class='caption'>Select File Category</div>") &&
               page->AddText("<form method='GET' action='rule_select_category' class='plugin_switch'>") &&
               page->AddString("<input type='hidden' name='cid' value='%lu'><input type='hidden' name='rid' "
                               "value='%s'>",
                               (unsigned long)m_commandId, H(ZRK_HttpRules::FullId(rule)).c_str()) &&
               page->AddText("<label for='category_plugin'>Classification Plugin:</label> <select "
                             "id='category_plugin' name='plugin'>");
    for (auto* item = m_plugins ? m_plugins->GetHead() : nullptr; done && item; item = item->GetNext())
        done =
            page->AddString("<option value='%lu'%s>%s</option>", (unsigned long)item->GetId(),
                            item->GetId() == pluginId ? " selected" : "", H(item->GetValue()->GetModuleName()).c_str());
    done = done &&
           page->AddText("</select> <noscript><button type='submit' class='button'>Show</button></noscript>"
                         "</form>") &&
           AddPickerForm(page, rule, action) &&
           page->AddString("<input type='hidden' id='category_plugin_name' name='rule_value2' value='%s'>",
                           H(name).c_str()) &&
           page->AddText("<div class='category_list' id='category_list'>");
    if (done && !loaded) {
        done = page->AddString("<p class='hint'>%s</p>", H(error).c_str());
    } else if (done && categories.empty()) {
        done = page->AddString("<p class='hint'>This plugin makes its categories while it classifies (%s); enter "
                               "the category in the rule form.</p>",
                               H(mode).c_str());
    }
    std::string group;
    for (size_t i = 0; done && i < categories.size(); ++i) {
        // A new heading starts where the group differs from the one before, and closes the
        // previous fieldset unless it is the first. Entries of the groups A, A, B give two
        // fieldsets, with two choices and one.
        if (i == 0 || categories[i].group != group) {
            group = categories[i].group;
            done = page->AddString("%s<fieldset><legend>%s</legend>", i ? "</fieldset>" : "", H(group).c_str());
        }
        // Ticked only if the plug-in matches as well, since two plug-ins may have a class of the
        // same name.
        done = done &&
               page->AddString("<label class='check'><input type='radio' name='rule_value' value='%s'%s> %s"
                               "</label>",
                               H(categories[i].name).c_str(),
                               categories[i].name == rule->GetValue() && name == rule->GetValue2() ? " checked" : "",
                               H(categories[i].name).c_str());
    }
    // Closes the last group; without categories no fieldset was opened.
    if (done && !categories.empty()) done = page->AddText("</fieldset>");
    return done &&
           page->AddText("</div><div class='toolbar'><button type='submit' class='button "
                         "default'>Select</button>") &&
           page->AddString("<a class='button' href='%s'>Cancel</a></div></form>", H(backLink).c_str());
}

// Offers a box for each known attribute bit that has a name. The boxes share the name "rule_attr",
// and SetRuleValue joins the ticked ones into one mask.
int ZRK_HttpRules::RuleSelectAttributes(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action,
                                        const char* backLink)
{
    int done = page->AddText("<div class='caption'>Select File Attributes</div>") &&
               AddPickerForm(page, rule, action) &&
               page->AddText("<input type='hidden' name='rule_attr_form' value='1'><ul class='attributes'>");
    // The test of the bit itself ends the loop after bit 31, when the shift gives 0; 0 would pass
    // the comparison and the loop would run on without end.
    for (uint32_t bit = 1; done && bit && bit <= WPQ_ATTR_KNOWN; bit <<= 1) {
        const char* name = (bit & WPQ_ATTR_KNOWN) ? WPQ_GetFileAttributeName(bit) : nullptr;
        if (name)
            done = page->AddString("<li><label class='check'><input type='checkbox' name='rule_attr' value='%lu'%s> "
                                   "%s</label></li>",
                                   (unsigned long)bit, (rule->GetNumber1() & bit) ? " checked" : "", name);
    }
    return done &&
           page->AddText("</ul><div class='toolbar'><button type='submit' class='button "
                         "default'>Select</button>") &&
           page->AddString("<a class='button' href='%s'>Cancel</a></div></form>", H(backLink).c_str());
}

// Lists the tags of the tag list in their order. Without a list the page has no choices but still
// its buttons.
int ZRK_HttpRules::RuleSelectExifTag(ZRK_HttpPage* page, ZRK_SearchRule* rule, const char* action, const char* backLink)
{
    int done = page->AddText("<div class='caption'>Select Image Tag</div>") && AddPickerForm(page, rule, action) &&
               page->AddText("<ul class='exif_tags'>");
    for (ZRK_Field* field = m_exifTags ? m_exifTags->GetFieldList()->GetHead() : nullptr; done && field;
         field = field->GetNext()) {
        // The name is the label and the value the tag number, so a field that lacks one of them
        // cannot be offered.
        if (!field->GetName() || !field->GetValue()) continue;
        unsigned long long tag = strtoull(field->GetValue(), nullptr, 10);
        // A rule with a text in its second value has no box ticked, as that text wins over the
        // number. The tag is shown in hexadecimal too, so 271 reads (0x010F).
        done = page->AddString("<li><label class='check'><input type='radio' name='rule_exif_tag' value='%llu'%s> %s "
                               "<span class='hint'>(0x%04llX)</span></label></li>",
                               tag, !rule->GetValue2()[0] && rule->GetNumber1() == tag ? " checked" : "",
                               H(field->GetName()).c_str(), tag);
    }
    return done &&
           page->AddText("</ul><div class='toolbar'><button type='submit' class='button "
                         "default'>Select</button>") &&
           page->AddString("<a class='button' href='%s'>Cancel</a></div></form>", H(backLink).c_str());
}

// The XML counterpart of the category picker, with a flat list in which each entry carries its
// group path. If the plug-in cannot be loaded it returns 0 with the message and adds no line.
int ZRK_HttpRules::PluginGetCategories(uint32_t pluginId, ZRK_StringList* lines, std::string* error)
{
    std::string name, mode;
    std::vector<Category> categories;
    if (!LoadCategories(pluginId, &name, &mode, &categories, error)) return 0;
    int done =
        lines->AddStringEx("<categories plugin='%s' id='%lu' mode='%s'>", WPQ_WebEscape::Xml(name.c_str()).c_str(),
                           (unsigned long)pluginId, WPQ_WebEscape::Xml(mode.c_str()).c_str());
    for (const Category& category : categories)
        done = done && lines->AddStringEx("<category group='%s'>%s</category>",
                                          WPQ_WebEscape::Xml(category.group.c_str()).c_str(),
                                          WPQ_WebEscape::Xml(category.name.c_str()).c_str());
    return done && lines->AddString("</categories>");
}

// The id under which the links and forms name a rule, as "rid" or "pid". The buffer starts out
// empty, so a call that writes nothing gives an empty id.
std::string ZRK_HttpRules::FullId(ZRK_SearchRule* rule)
{
    char id[ZRK_NAME_SIZE] = "";
    uint32_t length = 0;
    rule->BuildFullId(id, sizeof id, &length);
    return id;
}
