#pragma once
// The search rules of one category of the results panes: what a category
// text of each categorize mode means as a rule (the texts are those of
// WPQ_CategoryNamer), so that a filter or a per-category export admits
// exactly the files the category counted.
//
// Every builder appends its rule to list (made through factory) and hands
// out in *forSet the rule a per-category rule set should get, or null when
// the category adds none. 1 when the category was handled (also when it is
// skipped); 0 when the text has not the form of the mode or a rule cannot
// be made (rules added before stay in list). No GUI; any thread.
#include <cstdint>

class ZRK_SearchRule;
class ZRK_SearchRuleFactory;
class ZRK_SearchRuleList;
class ZRK_SearchRuleSet;
template <class T> class ZRK_List;

namespace WPQ_CategoryRules
{
// Extension (mode 0, rule 6): the first word, "NOEXT" for none.
int Extension(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet);
// File size (mode 2, rule 7): the seven size classes; any other text keeps
// the rule as the factory made it and gives no set entry.
int Size(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet);
// Owner (mode 3, rule 21): the whole text.
int User(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet);
// Attributes (mode 15, rule 11): an attribute's display name; another text
// is skipped.
int Attributes(const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory, ZRK_SearchRule** forSet);
// Top directory (mode 16): the files under the folder of that name right
// below an input (a directory rule, 24), or, for an input's own name, the
// files lying directly in that input (a folder rule, 2); several inputs give
// a nested OR list. inputs: the report's inputs (names the paths, values
// the kinds); without a directory input the text names no folder and the
// category is matched as a path component (25), as a report of unknown
// inputs can only do.
int Directory(const char* text, ZRK_List<uint32_t>* inputs, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
              ZRK_SearchRule** forSet);
// Age (modes 4, 5, 6: rules 9, 10, 8): "Today", "Yesterday", "More Than N
// unit", "N - M unit", "in the Future" after the time word(s).
int Time(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet);
// Month (modes 7, 8, 9: rules 16, 17, 15): "Mon-YYYY" after the time word(s).
int Date(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet);
// Year (modes 17, 18, 19: rules 16, 17, 15): "YYYY" after the time word(s).
int Year(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet);
// Hour of the day (modes 21, 22, 23: rules 29, 30, 28): "At HH:00 - HH:59".
int Hour(uint32_t mode, const char* text, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
         ZRK_SearchRule** forSet);
// Custom rules (mode 13): a copy of the custom list of that name; "Unknown
// Files" the files that no custom list admits (no set entry); any other
// text is skipped.
int Custom(const char* text, ZRK_SearchRuleSet* custom, ZRK_SearchRuleList* list, ZRK_SearchRuleFactory* factory,
           ZRK_SearchRule** forSet);
} // namespace WPQ_CategoryRules
