/*
 * Keeps the table of known command line options and checks a parsed command line against it. The
 * lists of names are grouped by kind and range, and AllOptions flattens them into one static table
 * that is not changed once built, which is what lets it be shared without a lock. Find looks names
 * up in that table, and both Form and Check go through Find. Check then tests the value of each
 * named option with CheckValue, which leaves numbers to ParseNumber, and stops at the first
 * failure with the reason in why.
 */
#include "ZRK_VandraOptions.h"

#include "ZRK_VandraSupport.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

using Option = ZRK_VandraOptions::Option;
constexpr auto kFlag = ZRK_VandraOptions::kFlag;
constexpr auto kText = ZRK_VandraOptions::kText;
constexpr auto kNumber = ZRK_VandraOptions::kNumber;
// Has to match the buffers the values are read into: title, label and host go into char[260] in
// ApplyReportFields and DeleteDatabaseReports. The limit counts the terminating zero, so 259 bytes
// of text pass and 260 do not.
constexpr uint64_t kName = 260;  // names, titles, commands
// Also serves as a mark: Form writes PATH instead of TEXT when an option's limit equals this
// value, so kName must stay different from it.
constexpr uint64_t kPath = 4096; // files and folders
constexpr uint64_t kU32 = 0xFFFFFFFFu;

// Every option of the program (the commands of the option table and the
// options that modify them), listed by the kind of value it takes; the kind
// and the range are stated once for each list (OptionGroup). Values go into
// buffers of the sizes given there.
const char* const kFlags[] = {
    "classify",
    "link",
    "copy",
    "move",
    "compressed_copy",
    "compressed_move",
    "move_and_link",
    "dir",
    "show_users",
    "DACL",
    "SACL",
    "OWNER",
    "network",
    "batch",
    "no_results",
    "save_to_database",
    "compress",
    "delete_database_reports",
    "show_files",
    "scramble",
    "show_commands",
    "show_plugins",
    "show_input_stats",
    "clear_input_stats",
    "help",
    "v",
    "test_database",
    "active",
    "server_about",
    "server_status",
    "server_debug_log",
    "server_clear_debug_log",
    "server_show_commands",
    "server_export_reports",
    "server_import_reports",
    "server_analyze_hosts",
    "server_analyze_users",
    "server_map_network_share",
    "server_batch_classify",
    "server_batch_classify_test",
    "server_show_users",
    "server_add_user",
    "server_delete_user",
    "server_delete_all_users",
    "server_show_input_stats",
    "server_clear_input_stats",
};
// Moving a name between this list and kPaths changes two things at once: the longest text accepted
// and the word Form shows after the option.
const char* const kNames[] = {
    "classify_command",
    "execute",
    "plugin",
    "perf",
    "scan_mode",
    "server",
    "exp_uns",
    "title",
    "label",
    "host",
    "single_test",
    "start_test",
    "stop_test",
    "user",
    "password",
    "mode",
    "drive_letter",
    "share_name",
    "share_user",
    "share_password",
    "user_name",
    "user_password",
    "command",
    "server_add_command",
    "server_command_status",
    "server_command_debug_status",
    "server_start_command",
    "server_pause_command",
    "server_resume_command",
    "server_stop_command",
    "server_execute_command",
    "server_delete_command",
};
const char* const kPaths[] = {
    "output",
    "save_html_report",
    "save_html_summary",
    "save_text_report",
    "save_text_summary",
    "save_csv_report",
    "save_csv_summary",
    "save_xml_report",
    "save_xml_summary",
    "save_pdf_report",
    "save_pdf_summary",
    "save_excel_report",
    "save_excel_summary",
    "save_report",
    "validate_report",
    "show_report",
    "test",
    "reports_dir",
    "save_html_reports",
    "save_pdf_reports",
    "save_text_reports",
    "save_csv_reports",
    "save_xml_reports",
    "server_export_config",
    "server_import_config",
    "server_test",
};
// No minimum is given for this group, so 0 passes the check.
const char* const kNumbers[] = {"debug", "levels", "files_per_class", "i"};
// The thread counts of a run, in the range the help gives them.
const char* const kThreads[] = {"scanners", "streams"};
constexpr uint64_t kMaxThreadOption = 16;
// Keeping none would delete the report just saved.
const char* const kAtLeastOne[] = {"max_database_reports"};
const char* const kPorts[] = {"port"};

// One list of names with the kind and range they share. The names are borrowed string literals,
// which the Option entries go on pointing to. For a flag the limit and minimum are not read.
struct OptionGroup {
    const char* const* names;
    size_t count;
    ZRK_VandraOptions::Kind kind;
    uint64_t limit;
    uint64_t minimum;
};
// N is deduced from the array, so a name added to a list is counted without a second edit.
template <size_t N>
constexpr OptionGroup Group(const char* const (&names)[N], ZRK_VandraOptions::Kind kind, uint64_t limit,
                            uint64_t minimum = 0)
{
    return {names, N, kind, limit, minimum};
}
const OptionGroup kGroups[] = {
    Group(kFlags, kFlag, 0),
    Group(kNames, kText, kName),
    Group(kPaths, kText, kPath),
    Group(kNumbers, kNumber, kU32),
    Group(kThreads, kNumber, kMaxThreadOption, 1),
    Group(kAtLeastOne, kNumber, kU32, 1),
    Group(kPorts, kNumber, 65535),
};

// The lists as one table of options, made once.
const std::vector<Option>& AllOptions()
{
    // Built on the first call; the language makes that initialization safe between threads. Find
    // hands out pointers into this vector, so it must not grow or change afterwards.
    static const std::vector<Option> all = [] {
        std::vector<Option> options;
        for (const OptionGroup& group : kGroups)
            for (size_t i = 0; i < group.count; ++i)
                options.push_back({group.names[i], group.kind, group.limit, group.minimum});
        return options;
    }();
    return all;
}

// A value the parser took for an option: a word of a dash and digits
// ("-scanners -3" gives -scanners no value and an option "3").
bool IsNegativeNumber(const char* name)
{
    // The span of leading digits equals the whole length only when every character is a digit: "3"
    // passes, "3a" spans 1 of 2 and fails. The test of *name keeps out an empty name, where both
    // lengths would be 0.
    return name && *name && strspn(name, "0123456789") == strlen(name);
}

// Needs a value that is not null; Check passes "" for an option without one. Writes why only when
// it returns 0.
int CheckValue(const Option& option, const char* value, std::string* why)
{
    const std::string name = std::string("-") + option.name;
    switch (option.kind) {
    case ZRK_VandraOptions::kFlag:
        if (*value) {
            *why = name + ": takes no value (found '" + value + "')";
            return 0;
        }
        return 1;
    case ZRK_VandraOptions::kText:
        if (strlen(value) >= option.limit) {
            *why = name + ": the text is longer than " + std::to_string(option.limit - 1) + " bytes";
            return 0;
        }
        return 1;
    case ZRK_VandraOptions::kNumber: {
        uint64_t number = 0;
        // An empty value fails in ParseNumber, so a number option cannot stand without its number.
        // ParseNumber knows only the upper bound; the lower one is tested here: "-scanners 0"
        // parses, then fails against the minimum of 1.
        if (!ZRK_VandraOptions::ParseNumber(value, option.limit, &number) || number < option.minimum) {
            *why = name + ": '" + value + "' is not a whole number from " + std::to_string(option.minimum) + " to " +
                   std::to_string(option.limit);
            return 0;
        }
        return 1;
    }
    }
    return 0;
}

} // namespace

// Returns either a string literal or the caller's own pointer, null included, so an unmatched
// result lives only as long as word does.
const char* ZRK_VandraOptions::Canonical(const char* word)
{
    static constexpr const char* kSpellings[][2] = {{"--help", "-help"}, {"-h", "-help"}, {"--version", "-v"}};
    for (const auto& spelling : kSpellings)
        if (word && strcmp(word, spelling[0]) == 0) return spelling[1];
    return word;
}

const std::vector<ZRK_VandraOptions::Option>& ZRK_VandraOptions::GetTable()
{
    return AllOptions();
}

// The match is exact and case sensitive: "DACL" is found, "dacl" is not. The name comes without
// its leading dash. The pointer returned stays valid while the table does.
const ZRK_VandraOptions::Option* ZRK_VandraOptions::Find(const char* name)
{
    for (const Option& option : AllOptions())
        if (name && strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

std::string ZRK_VandraOptions::Form(const char* name)
{
    const std::string option = std::string("-") + (name ? name : "");
    const Option* known = Find(name);
    if (!known) return option;
    switch (known->kind) {
    case kFlag: return option;
    case kText: return option + (known->limit == kPath ? " PATH" : " TEXT");
    case kNumber: return option + " N";
    }
    return option;
}

// Leading zeros are accepted, so "007" gives 7. On failure value is left untouched, and it may be
// null when only the test matters.
int ZRK_VandraOptions::ParseNumber(const char* text, uint64_t limit, uint64_t* value)
{
    if (!text || !*text) return 0;
    uint64_t number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        number = number * 10 + uint64_t(*p - '0');
        // Testing after each digit also prevents wraparound: number is at most limit before the
        // next multiplication, so with a 32-bit limit the product stays far inside 64 bits. With
        // limit 16, "17" goes 1, then 17, and is refused.
        if (number > limit) return 0;
    }
    if (value) *value = number;
    return 1;
}

// Both options and why must be valid pointers, while inputs may be null, which skips the directory
// check.
int ZRK_VandraOptions::Check(ZRK_ConfigObj* options, ZRK_List<uint32_t>* inputs, std::string* why)
{
    std::string actions;
    uint32_t actionCount = 0;
    for (uint32_t i = 0; i < options->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!options->GetFieldByIndex(i, &field) || !field || !field->GetName()) continue;
        const Option* option = Find(field->GetName());
        if (!option) {
            *why = std::string("-") + field->GetName() + ": unknown option";
            return 0;
        }
        std::string value = field->GetValue() ? field->GetValue() : "";
        // "-scanners -3": the number the user gave is the next "option".
        ZRK_Field* next = nullptr;
        // For "-scanners -3" the value becomes "-3", which ParseNumber refuses at the dash, so the
        // message quotes what the user typed instead of an empty value or an unknown option "-3".
        if (option->kind == kNumber && value.empty() && options->GetFieldByIndex(i + 1, &next) && next &&
            IsNegativeNumber(next->GetName()))
            value = std::string("-") + next->GetName();
        if (!CheckValue(*option, value.c_str(), why)) return 0;
        uint32_t known = 0;
        const tagZRK_VANDRA_ACTION* table = ZRK_VandraSupport::GetActionOptions(&known);
        for (uint32_t k = 0; k < known; ++k) {
            if (strcmp(table[k].option, option->name) != 0) continue;
            // The count is raised as the text is joined: the first action adds "-a", the second "
            // and -b", giving "-a and -b" for the message below.
            actions += (actionCount++ ? " and -" : "-") + std::string(table[k].option);
        }
    }
    // Tested after the loop, so that the message can name all the actions given and a bad option
    // or value is reported first.
    if (actionCount > 1) {
        *why = actions + ": a run does one file action";
        return 0;
    }
    for (auto* item = inputs ? inputs->GetHead() : nullptr; item; item = item->GetNext()) {
        if (!item->GetName() || !*item->GetName()) {
            *why = "-dir: an empty directory name";
            return 0;
        }
    }
    return 1;
}
