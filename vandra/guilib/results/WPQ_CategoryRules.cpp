/*
 * Turns the text of a report category back into search rules that select its files. Each public
 * function clears *forSet, adds a rule to the caller's list through NewRule, reads the text word
 * by word and hands the finished rule out in *forSet. In many cases the rule is added before the
 * text is parsed, so a list may have grown even when the result is 0. A result of 1 can also come
 * with a null *forSet, so callers need to look at both. The time functions map their mode numbers
 * to 0, 1 or 2 for creation, modification and last access.
 */
#include "results/WPQ_CategoryRules.h"

#include "ZRK_List.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_FileAttributes.h"
#include "commands/WPQ_Command.h"
#include "rules/ZRK_SearchRuleAge.h"
#include "rules/ZRK_SearchRuleAttr.h"
#include "rules/ZRK_SearchRuleDate.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleHour.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleName.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "rules/ZRK_SearchRuleSize.h"
#include "rules/ZRK_SearchRuleUser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const uint32_t kWordSize = 260;

// The cast is unchecked, so Rule must be the class the factory builds for type. Null when the list
// refuses the rule or hands none back.
template <class Rule> Rule* NewRule(ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, uint32_t type)
{
    ZRK_SearchRule* rule = nullptr;
    if (!list->AddRule(factory, type, &rule, 0xFFFFFFFF, 0xFFFFFFFF) || !rule) return nullptr;
    return static_cast<Rule*>(rule);
}

// Skips count words of text from *pos; 0 when a word is missing.
int SkipWords(const char* text, uint32_t* pos, uint32_t count)
{
    char word[kWordSize];
    for (uint32_t i = 0; i < count; ++i)
        if (!ZRK_GetToken1(text, pos, word, sizeof word)) return 0;
    // Leaves *pos on the first character of the value, since the callers go on to split at '-' or
    // ':' and a leading blank would end up in their token. For "Last Modified Mar-2021" and a
    // count of 2, *pos ends at 14, on the M.
    while (text[*pos] == ' ' || text[*pos] == '\t')
        ++*pos;
    return 1;
}

// The time words before the value of the time modes: "Created" is one word,
// "Last Modified" and "Last Accessed" are two (WPQ_CategoryNamer).
uint32_t TimeWords(uint32_t which)
{
    return which == 0 ? 1 : 2;
}

// Rule types by the time a mode looks at (0 creation, 1 modification, 2 last access).
uint32_t AgeRule(uint32_t which)
{
    // which is used as an index without a check; the public functions test the mode range before
    // they subtract its base, which keeps it within 0 to 2. The same holds for DateRule and
    // HourRule.
    const uint32_t types[] = {ZRK_RULE_CREATION_AGE, ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_ACCESS_AGE};
    return types[which];
}

uint32_t DateRule(uint32_t which)
{
    const uint32_t types[] = {ZRK_RULE_CREATION_DATE, ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_ACCESS_DATE};
    return types[which];
}

uint32_t HourRule(uint32_t which)
{
    const uint32_t types[] = {ZRK_RULE_CREATION_HOUR, ZRK_RULE_MODIFICATION_HOUR, ZRK_RULE_ACCESS_HOUR};
    return types[which];
}

// Days of a unit word; 0 for another word.
uint64_t UnitDays(const char* word)
{
    // Months and years count as fixed lengths of 30 and 365 days. The match is exact, so a
    // singular such as "Day" gives 0, which ParseAge treats as a failure.
    if (strcmp(word, "Days") == 0) return 1;
    if (strcmp(word, "Weeks") == 0) return 7;
    if (strcmp(word, "Months") == 0) return 30;
    if (strcmp(word, "Years") == 0) return 365;
    return 0;
}

// The age forms after the time words; 0 for another form.
int ParseAge(const char* text, uint32_t pos, uint32_t* op, uint64_t* first, uint64_t* second)
{
    // pos is a copy, so the caller's position does not move. Ages come out in days whatever unit
    // the text uses.
    char word[kWordSize], word2[kWordSize], number[kWordSize], unit[kWordSize];
    if (!ZRK_GetToken1(text, &pos, word, sizeof word)) return 0;
    *first = *second = 0;
    if (strcmp(word, "Today") == 0 || strcmp(word, "Yesterday") == 0) {
        *op = ZRK_RULE_OP_EQ;
        *first = word[0] == 'T' ? 0 : 1;
        return 1;
    }
    // "More Than 2 Years" becomes ZRK_RULE_OP_GT with 2 * 365 = 730 days.
    if (strcmp(word, "More") == 0) {
        if (!ZRK_GetToken1(text, &pos, word2, sizeof word2) || strcmp(word2, "Than") != 0) return 0;
        if (!ZRK_GetToken1(text, &pos, number, sizeof number) || !ZRK_GetToken1(text, &pos, unit, sizeof unit))
            return 0;
        uint64_t days = UnitDays(unit);
        if (!days) return 0;
        *op = ZRK_RULE_OP_GT;
        *first = uint64_t(atol(number)) * days;
        return 1;
    }
    // "1 - 2 Weeks" becomes ZRK_RULE_OP_IN from 7 to 14 days: the one unit at the end applies to
    // both numbers. The dash must be a word of its own.
    if (isdigit(static_cast<unsigned char>(word[0]))) {
        if (!ZRK_GetToken1(text, &pos, word2, sizeof word2) || strcmp(word2, "-") != 0) return 0;
        if (!ZRK_GetToken1(text, &pos, number, sizeof number) || !ZRK_GetToken1(text, &pos, unit, sizeof unit))
            return 0;
        uint64_t days = UnitDays(unit);
        if (!days) return 0;
        *op = ZRK_RULE_OP_IN;
        *first = uint64_t(atol(word)) * days;
        *second = uint64_t(atol(number)) * days;
        return 1;
    }
    // Only the operator matters in this form; both numbers stay 0.
    if (strcmp(word, "in") == 0 && strstr(text + pos, "the Future")) {
        *op = ZRK_RULE_OP_FUTURE;
        return 1;
    }
    return 0;
}

// Takes the English three-letter names in exactly this spelling and gives 1 to 12, or 0 for
// another word.
int MonthNumber(const char* name)
{
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m)
        if (strcmp(name, months[m]) == 0) return m + 1;
    return 0;
}

// A date rule of the time which (0 creation, 1 modification, 2 last access)
// from "Mon-YYYY" (month) or "YYYY" after the time words: the month, or
// the whole year, "YYYY/MM/00" or "YYYY/00/00".
int AddDateRule(uint32_t which, const char* text, bool month, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
                ZRK_SearchRule** forSet)
{
    auto* rule = NewRule<ZRK_SearchRuleDate>(list, factory, DateRule(which));
    if (!rule) return 0;
    uint32_t pos = 0;
    char word[kWordSize], year[kWordSize];
    // In the year form the value has no dash, so the split at '-' yields the whole year in word.
    if (!SkipWords(text, &pos, TimeWords(which)) || !ZRK_GetToken2(text, &pos, word, sizeof word, '-')) return 0;
    int number = 0;
    if (month) {
        number = MonthNumber(word);
        if (!number) {
            // An unknown month is the one failure this function logs itself, with the word that
            // was not understood.
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot build a date filter: unknown month - %s",
                                                      word);
            return 0;
        }
        if (!ZRK_GetToken2(text, &pos, year, sizeof year, '-')) return 0;
    } else {
        ZRK_StrnCpy(year, word, sizeof year);
    }
    char date[64];
    // "Created Mar-2021" gives "2021/03/00". In the year form number is still 0, so "Created 2021"
    // gives "2021/00/00".
    ZRK_Format(date, sizeof date, "%.4lu/%.2lu/%.2lu", strtoul(year, nullptr, 10), (unsigned long)number, 0ul);
    if (!rule->SetDate(ZRK_RULE_OP_EQ, date, "")) return 0;
    *forSet = rule;
    return 1;
}

// One rule that copies a list (rule type 0); null on failure.
ZRK_SearchRuleList* NestedCopy(ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRuleList* source)
{
    auto* nested = NewRule<ZRK_SearchRuleList>(list, factory, ZRK_RULE_NESTED);
    return nested && nested->SetContent(source) ? nested : nullptr;
}

// The rule of one input folder for a top-directory category.
int AddFolderRule(ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, const char* root, const char* text)
{
    std::string path = root;
    // Trailing slashes would make the last path component empty, so "/srv/data/" becomes
    // "/srv/data" with the name "data". The size test keeps the root "/" from being stripped to
    // nothing.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // For the input "/" nothing follows the last slash; it is then known by the name "/".
    if (name.empty()) name = "/";
    ZRK_SearchRuleName* rule = nullptr;
    if (name == text) {
        // The input's own name: the files that lie directly in it.
        rule = NewRule<ZRK_SearchRuleName>(list, factory, ZRK_RULE_FILE_PATH);
        if (!rule) return 0;
        rule->SetOperator(ZRK_RULE_OP_EQ);
        return rule->SetName(path.c_str());
    }
    rule = NewRule<ZRK_SearchRuleName>(list, factory, ZRK_RULE_DIRECTORY);
    if (!rule) return 0;
    rule->SetOperator(ZRK_RULE_OP_BW);
    // For the input "/srv/data" and the category "img" the path is "/srv/data/img". The root
    // already ends in a slash, so it is joined without another one, as "/img" and not "//img".
    return rule->SetName((path == "/" ? "/" + std::string(text) : path + "/" + text).c_str());
}

} // namespace

namespace WPQ_CategoryRules
{

int Extension(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    auto* rule = NewRule<ZRK_SearchRuleExt>(list, factory, ZRK_RULE_EXTENSION);
    if (!rule) return 0;
    char word[kWordSize];
    uint32_t pos = 0;
    // Only the first word of the text is read. "jpg" is stored as "JPG", while "NOEXT" stands for
    // no extension and is stored as an empty one.
    if (!ZRK_GetToken1(text, &pos, word, sizeof word)) return 0;
    if (strcmp(word, "NOEXT") == 0) word[0] = '\0';
    // The rule keeps its copy upper-cased; a failed copy is logged by the rule.
    rule->SetExtData(ZRK_StrToUpper(word));
    *forSet = rule;
    return 1;
}

int Size(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet)
{
    struct SizeClass {
        const char* text;
        uint32_t op;
        uint64_t low, high;
    };
    // The texts must equal the category names letter for letter. Each upper bound is one byte
    // below the next class's lower bound, such as 1023 and 1024, so every size falls into exactly
    // one class. The last class has no upper bound, and its high value of 0 is a filler.
    static const SizeClass kClasses[] = {
        {"Zero-Length Files", ZRK_RULE_OP_EQ, 0, 0},
        {"Tiny Files (1 Byte ... 1 KB)", ZRK_RULE_OP_IN, 1, 1023},
        {"Small Files (1 KB ... 100 KB)", ZRK_RULE_OP_IN, 1024, 102399},
        {"Medium-Sized Files (100 KB ... 10 MB)", ZRK_RULE_OP_IN, 102400, 10485759},
        {"Large Files (10 MB ... 100 MB)", ZRK_RULE_OP_IN, 10485760, 104857599},
        {"Very Large Files (100 MB ... 1 GB)", ZRK_RULE_OP_IN, 104857600, 1073741823},
        {"Huge Files (More Than 1 GB)", ZRK_RULE_OP_GE, 1073741824, 0},
    };
    *forSet = nullptr;
    auto* rule = NewRule<ZRK_SearchRuleSize>(list, factory, ZRK_RULE_SIZE);
    if (!rule) return 0;
    for (const SizeClass& c : kClasses)
        if (strcmp(text, c.text) == 0) {
            rule->SetSize(c.op, c.low, c.high, ZRK_RULE_UNIT_BYTES);
            *forSet = rule;
        }
    return 1;
}

int User(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    auto* rule = NewRule<ZRK_SearchRuleUser>(list, factory, ZRK_RULE_OWNER);
    if (!rule) return 0;
    // With an empty text no name is set, but the rule is still added and handed out.
    if (text[0]) rule->SetUserName(text);
    *forSet = rule;
    return 1;
}

int Attributes(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    // The lookup comes before NewRule, so an unknown attribute text adds nothing to the list and
    // still counts as success.
    uint32_t bits = WPQ_GetFileAttrubute(text);
    if (bits == 0xFFFFFFFF) return 1;
    auto* rule = NewRule<ZRK_SearchRuleAttr>(list, factory, ZRK_RULE_ATTRIBUTES);
    if (!rule) return 0;
    rule->SetAttributes(bits);
    *forSet = rule;
    return 1;
}

int Directory(const char* text, ZRK_List<uint32_t>* inputs, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
              ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    // Counts the inputs that have a name and are directories, which decides the form of the rule:
    // none gives a path component rule, one gives a single folder rule, more give a nested list.
    // inputs may be null and then counts as none.
    uint32_t folders = 0;
    for (auto* item = inputs ? inputs->GetHead() : nullptr; item; item = item->GetNext())
        folders += item->GetName() && item->GetValue() == WPQ_INPUT_DIRECTORY ? 1 : 0;
    if (!folders) {
        auto* rule = NewRule<ZRK_SearchRuleName>(list, factory, ZRK_RULE_PATH_COMPONENT);
        if (!rule) return 0;
        rule->SetOperator(ZRK_RULE_OP_EQ);
        if (text[0]) rule->SetName(text);
        *forSet = rule;
        return 1;
    }
    // One folder rule, or an OR list of one per input.
    ZRK_SearchRuleList* target = list;
    if (folders > 1) {
        target = NewRule<ZRK_SearchRuleList>(list, factory, ZRK_RULE_NESTED);
        if (!target) return 0;
        // Logic 0 joins the rules with OR. The text does not tell which input a folder came from,
        // so "img" with the inputs "/srv/a" and "/srv/b" has to admit both "/srv/a/img" and
        // "/srv/b/img".
        target->SetRuleLogic(0);
    }
    for (auto* item = inputs->GetHead(); item; item = item->GetNext())
        if (item->GetName() && item->GetValue() == WPQ_INPUT_DIRECTORY &&
            !AddFolderRule(target, factory, item->GetName(), text))
            return 0;
    // The tail of the caller's list is the rule added last: the folder rule itself for one input,
    // the nested list for several.
    ZRK_SearchRule* last = nullptr;
    if (!list->GetRuleList()->GetTailItem(&last)) return 0;
    *forSet = last;
    return 1;
}

int Time(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    // Modes 4, 5 and 6 mean creation, modification and last access. The test must come before the
    // subtraction, because mode - 4 indexes the table in AgeRule and sets how many words are
    // skipped.
    if (mode < 4 || mode > 6) return 0;
    auto* rule = NewRule<ZRK_SearchRuleAge>(list, factory, AgeRule(mode - 4));
    if (!rule) return 0;
    uint32_t pos = 0, op = 0;
    uint64_t first = 0, second = 0;
    if (!SkipWords(text, &pos, TimeWords(mode - 4)) || !ParseAge(text, pos, &op, &first, &second)) return 0;
    rule->SetAge(op, first, second, ZRK_RULE_UNIT_DAYS);
    *forSet = rule;
    return 1;
}

int Date(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    // Mode 8 with "Last Modified Mar-2021" calls AddDateRule with 1, the modification time, and
    // asks for the month form.
    return mode >= 7 && mode <= 9 ? AddDateRule(mode - 7, text, true, list, factory, forSet) : 0;
}

int Year(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    // The same path as Date but without a month: mode 17 with "Created 2021" covers the whole
    // year.
    return mode >= 17 && mode <= 19 ? AddDateRule(mode - 17, text, false, list, factory, forSet) : 0;
}

int Hour(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    if (mode < 21 || mode > 23) return 0;
    auto* rule = NewRule<ZRK_SearchRuleHour>(list, factory, HourRule(mode - 21));
    if (!rule) return 0;
    uint32_t pos = 0;
    char hour[kWordSize];
    // "Created At 14:00 - 14:59": the time words and "At".
    if (!SkipWords(text, &pos, TimeWords(mode - 21) + 1) || !ZRK_GetToken2(text, &pos, hour, sizeof hour, ':'))
        return 0;
    // Only the start of the range is read. An hour of 14 gives 14:00:00 to 14:59:59, and the end
    // named in the text is not looked at.
    unsigned long h = (unsigned long)atol(hour);
    char from[32], to[32];
    ZRK_Format(from, sizeof from, "%.2lu:00:00", h);
    ZRK_Format(to, sizeof to, "%.2lu:59:59", h);
    if (!rule->SetTimes(ZRK_RULE_OP_IN, from, to)) return 0;
    *forSet = rule;
    return 1;
}

int Custom(const char* text, ZRK_SearchRuleSet* custom, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
           ZRK_SearchRule** forSet)
{
    *forSet = nullptr;
    ZRK_SearchRuleList* found = nullptr;
    // The name is looked up first, so a custom list that is itself called "Unknown Files" wins
    // over the special case below. The list is copied into a nested rule, which is handed out in
    // *forSet.
    if (custom && custom->GetRuleList(text, &found) && found) {
        ZRK_SearchRuleList* nested = NestedCopy(list, factory, found);
        if (!nested) return 0;
        *forSet = nested;
        return 1;
    }
    // Another name that is not found, or a missing or empty set, adds no rule and still returns 1.
    if (strcmp(text, "Unknown Files") != 0 || !custom || custom->Count() == 0) return 1;
    // What no custom list admits: a negated AND of copies of every list.
    auto* none = NewRule<ZRK_SearchRuleList>(list, factory, ZRK_RULE_NESTED);
    if (!none) return 0;
    none->SetNegative(1);
    none->SetRuleLogic(1);
    // The copies go into the nested list, not into the caller's. An entry without a list, or a
    // copy that fails, ends the build with 0. *forSet stays null on this path even when it
    // succeeds.
    for (auto* item = custom->GetHead(); item; item = item->GetNext())
        if (!item->GetValue() || !NestedCopy(none, factory, item->GetValue())) return 0;
    return 1;
}

} // namespace WPQ_CategoryRules
