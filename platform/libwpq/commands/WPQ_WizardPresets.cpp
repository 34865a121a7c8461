/*
 * Turns a preset number into a configured classification command by looking it up in a constant
 * table of texts and rules. Apply empties the command's rule list, sets the report title, then
 * hands each table rule to AddPresetRule, which creates it through a factory and fills it in. The
 * description, icon and menu lookups read the same constant data, and the preset number is the
 * table index throughout.
 */
#include "commands/WPQ_WizardPresets.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "commands/ZRK_ClsCommand.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleUser.h"

#include <iterator>

namespace
{

// One rule of a preset: kind, operator, value (Number1) and unit. An
// operator of kKeepOperator leaves the one the rule is created with.
struct PresetRule {
    uint32_t kind;
    // The operator is passed to the rule unless it is kKeepOperator, as in the attributes preset,
    // where only the mask 6 (0x2 + 0x4) is set.
    uint32_t op;
    uint64_t value;
    uint32_t units;
};

constexpr uint32_t kKeepOperator = 0xFFFFFFFF;

struct Preset {
    const char* description;
    const char* icon;
    const char* title; // null: the description
    // Holds at most two rules, and only the first ruleCount are applied. Unused slots are
    // zero-filled, so a count set too high would add a rule of kind 0 instead of stopping.
    PresetRule rules[2];
    uint32_t ruleCount;
};

// Ages count local calendar days (unit 0) or years (unit 3); "Large" is more
// than 10 MB.
constexpr PresetRule kLargeFile = {ZRK_RULE_SIZE, ZRK_RULE_OP_GT, 10, ZRK_RULE_UNIT_MB};

// A row's position is its preset type. Moving or inserting a row changes what kMenuOrder and
// WPQ_WIZARD_OWNER refer to, so those must change with it.
const Preset kPresets[WPQ_WIZARD_PRESET_COUNT] = {
    {"All Files on the Computer", "plugin_16px.png", nullptr, {}, 0},
    {"Files Created During This Week",
     "date_16px.png",
     nullptr,
     {{ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_LE, 7, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Created During This Month",
     "date_16px.png",
     nullptr,
     {{ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_LE, 30, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Created During This Year",
     "date_16px.png",
     nullptr,
     {{ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_LE, 365, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Modified During This Week",
     "time_16px.png",
     nullptr,
     {{ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_LE, 7, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Modified During This Month",
     "time_16px.png",
     nullptr,
     {{ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_LE, 30, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Modified During This Year",
     "time_16px.png",
     nullptr,
     {{ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_LE, 365, ZRK_RULE_UNIT_DAYS}},
     1},
    {"Files Accessed More Than 1 Year Ago",
     "year_16px.png",
     "Files Last Accessed More Than 1 Year Ago",
     {{ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, 1, ZRK_RULE_UNIT_YEARS}},
     1},
    {"Files Accessed More Than 3 Years Ago",
     "year_16px.png",
     "Files Last Accessed More Than 3 Years Ago",
     {{ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, 3, ZRK_RULE_UNIT_YEARS}},
     1},
    {"Files Accessed More Than 5 Years Ago",
     "year_16px.png",
     "Files Last Accessed More Than 5 Years Ago",
     {{ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, 5, ZRK_RULE_UNIT_YEARS}},
     1},
    {"Files With Long File Names", "top_files_16px.png", nullptr, {{ZRK_RULE_NAME_LENGTH, ZRK_RULE_OP_GT, 260, 0}}, 1},
    // Hidden (0x2) and system (0x4) attribute bits.
    {"System and Hidden Files", "action_16px.png", nullptr, {{ZRK_RULE_ATTRIBUTES, kKeepOperator, 6, 0}}, 1},
    {"Large Files Created Long Time Ago",
     "select_16px.png",
     nullptr,
     {{ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_GT, 3, ZRK_RULE_UNIT_YEARS}, kLargeFile},
     2},
    {"Large Files Modified Long Time Ago",
     "select_16px.png",
     nullptr,
     {{ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_GT, 3, ZRK_RULE_UNIT_YEARS}, kLargeFile},
     2},
    {"Large Files Accessed Long Time Ago",
     "select_16px.png",
     nullptr,
     {{ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, 3, ZRK_RULE_UNIT_YEARS}, kLargeFile},
     2},
    {"Files Owned By a Specific User", "user_16px.png", nullptr, {{ZRK_RULE_OWNER, ZRK_RULE_OP_EQ, 0, 0}}, 1},
};

// Holds table indexes in display order, which differs from table order: types 10 and 11 come last,
// after 15. Each of the 16 types appears once, and with five separators the length is 21. A new
// preset needs an entry here to show up in the menu.
const uint32_t kMenuOrder[] = {0,  WPQ_WIZARD_SEPARATOR, 1,  2,  3, WPQ_WIZARD_SEPARATOR, 4,  5,
                               6,  WPQ_WIZARD_SEPARATOR, 7,  8,  9, WPQ_WIZARD_SEPARATOR, 12, 13,
                               14, WPQ_WIZARD_SEPARATOR, 15, 10, 11};

// Supplies the end of the "cannot add ..." message in AddPresetRule, and is used for nothing else.
const char* RuleName(uint32_t kind)
{
    switch (kind) {
    case ZRK_RULE_CREATION_AGE: return "creation time rule";
    case ZRK_RULE_MODIFICATION_AGE: return "modification time rule";
    case ZRK_RULE_ACCESS_AGE: return "last access time rule";
    case ZRK_RULE_SIZE: return "the size rule";
    case ZRK_RULE_NAME_LENGTH: return "file name length rule";
    case ZRK_RULE_ATTRIBUTES: return "file attributes rule";
    case ZRK_RULE_OWNER: return "user name rule";
    default: return "rule";
    }
}

// Adds one rule of the table; reports a failure by its kind.
int AddPresetRule(ZRK_SearchRuleList* rules, ZRK_SearchRuleFactory* factory, const PresetRule& r, const char* userName,
                  const char* logPrefix)
{
    ZRK_SearchRule* rule = nullptr;
    int ok = rules->AddRule(factory, r.kind, &rule, 0xFFFFFFFF, 0xFFFFFFFF) && rule;
    if (ok) {
        if (r.op != kKeepOperator) rule->SetOperator(r.op);
        // The owner rule takes its text from the caller, so the value and unit in its table row
        // are ignored. The cast relies on the factory making a ZRK_SearchRuleUser for this kind.
        if (r.kind == ZRK_RULE_OWNER) {
            ok = static_cast<ZRK_SearchRuleUser*>(rule)->SetUserName(userName);
        } else {
            rule->SetNumber1(r.value);
            rule->SetUnits(r.units);
        }
    }
    if (!ok)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s::WizardSetupCommand: cannot add %s", logPrefix,
                                                  RuleName(r.kind));
    return ok;
}

} // namespace

const char* WPQ_WizardPresets::GetDescription(uint32_t type)
{
    return type < WPQ_WIZARD_PRESET_COUNT ? kPresets[type].description : "All Types of Files";
}

const char* WPQ_WizardPresets::GetIconName(uint32_t type)
{
    return type < WPQ_WIZARD_PRESET_COUNT ? kPresets[type].icon : "plugin_16px.png";
}

const uint32_t* WPQ_WizardPresets::GetMenuOrder(uint32_t* count)
{
    *count = uint32_t(std::size(kMenuOrder));
    return kMenuOrder;
}

int WPQ_WizardPresets::Apply(uint32_t type, ZRK_ClsCommand* command, WPQ_ConfigUser* userConfig, const char* userName,
                             const char* logPrefix)
{
    ZRK_SearchRuleFactory factory(userConfig, 1);
    ZRK_SearchRuleList* rules = command->GetSearchRules();
    // Clearing comes before every check, so applying a second preset replaces the first one's
    // rules instead of adding to them. The old rules are also gone when a later step returns 0.
    rules->ClearAll();
    // Success with an empty rule list; the command keeps whatever report title it had.
    if (type >= WPQ_WIZARD_PRESET_COUNT) return 1;
    const Preset& preset = kPresets[type];
    char title[ZRK_NAME_SIZE];
    if (type == WPQ_WIZARD_OWNER) {
        // Checked before the title is built, so a missing name leaves the title untouched and adds
        // no owner rule.
        if (!userName || !*userName) return 0;
        if (!ZRK_Format(title, sizeof title, "Files Owned By - %s", userName)) return 0;
    } else if (!ZRK_StrCpyWhole(title, preset.title ? preset.title : preset.description, sizeof title)) {
        return 0;
    }
    if (!command->SetReportTitle(title)) return 0;
    // Type 12, for example, adds creation age over 3 years and then size over 10 MB, while type 0
    // has a count of 0 and ends with a title and no rules.
    for (uint32_t i = 0; i < preset.ruleCount; ++i)
        if (!AddPresetRule(rules, &factory, preset.rules[i], userName, logPrefix)) return 0;
    return 1;
}
