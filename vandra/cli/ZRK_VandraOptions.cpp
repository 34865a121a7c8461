#include "ZRK_VandraOptions.h"

#include "ZRK_VandraSupport.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"

#include <cstring>

namespace
{

using Option = ZRK_VandraOptions::Option;
constexpr auto kFlag = ZRK_VandraOptions::kFlag;
constexpr auto kText = ZRK_VandraOptions::kText;
constexpr auto kNumber = ZRK_VandraOptions::kNumber;
constexpr uint64_t kName = 260;  // names, titles, commands
constexpr uint64_t kPath = 4096; // files and folders
constexpr uint64_t kU32 = 0xFFFFFFFFu;

// Every option of the program: the commands of the option table and the
// options that modify them. Values go into buffers of the sizes given here.
const Option kOptions[] = {
    // File actions and runs.
    {"classify", kFlag, 0, 0},
    {"link", kFlag, 0, 0},
    {"copy", kFlag, 0, 0},
    {"move", kFlag, 0, 0},
    {"compressed_copy", kFlag, 0, 0},
    {"compressed_move", kFlag, 0, 0},
    {"move_and_link", kFlag, 0, 0},
    {"classify_command", kText, kName, 0},
    {"execute", kText, kName, 0},
    {"dir", kFlag, 0, 0},
    {"output", kText, kPath, 0},
    {"plugin", kText, kName, 0},
    {"perf", kText, kName, 0},
    {"scan_mode", kText, kName, 0},
    {"scanners", kNumber, kU32, 0},
    {"streams", kNumber, kU32, 0},
    {"show_users", kFlag, 0, 0},
    {"DACL", kFlag, 0, 0},
    {"SACL", kFlag, 0, 0},
    {"OWNER", kFlag, 0, 0},
    {"server", kText, kName, 0},
    {"network", kFlag, 0, 0},
    {"batch", kFlag, 0, 0},
    {"no_results", kFlag, 0, 0},
    {"exp_uns", kText, kName, 0},
    {"debug", kNumber, kU32, 0},
    // Reports.
    {"save_html_report", kText, kPath, 0},
    {"save_html_summary", kText, kPath, 0},
    {"save_text_report", kText, kPath, 0},
    {"save_text_summary", kText, kPath, 0},
    {"save_csv_report", kText, kPath, 0},
    {"save_csv_summary", kText, kPath, 0},
    {"save_xml_report", kText, kPath, 0},
    {"save_xml_summary", kText, kPath, 0},
    {"save_pdf_report", kText, kPath, 0},
    {"save_pdf_summary", kText, kPath, 0},
    {"save_excel_report", kText, kPath, 0},
    {"save_excel_summary", kText, kPath, 0},
    {"save_report", kText, kPath, 0},
    {"save_to_database", kFlag, 0, 0},
    // Keeping none would delete the report just saved.
    {"max_database_reports", kNumber, kU32, 1},
    {"compress", kFlag, 0, 0},
    {"title", kText, kName, 0},
    {"label", kText, kName, 0},
    {"host", kText, kName, 0},
    {"levels", kNumber, kU32, 0},
    {"files_per_class", kNumber, kU32, 0},
    // Report and configuration commands.
    {"delete_database_reports", kFlag, 0, 0},
    {"validate_report", kText, kPath, 0},
    {"show_report", kText, kPath, 0},
    {"show_files", kFlag, 0, 0},
    {"scramble", kFlag, 0, 0},
    {"show_commands", kFlag, 0, 0},
    {"show_plugins", kFlag, 0, 0},
    {"show_input_stats", kFlag, 0, 0},
    {"clear_input_stats", kFlag, 0, 0},
    {"help", kFlag, 0, 0},
    {"v", kFlag, 0, 0},
    // Regression tests.
    {"test", kText, kPath, 0},
    {"test_database", kFlag, 0, 0},
    {"i", kNumber, kU32, 0},
    {"single_test", kText, kName, 0},
    {"start_test", kText, kName, 0},
    {"stop_test", kText, kName, 0},
    // Server administration and its connection.
    {"port", kNumber, 65535, 0},
    {"user", kText, kName, 0},
    {"password", kText, kName, 0},
    {"active", kFlag, 0, 0},
    {"reports_dir", kText, kPath, 0},
    {"mode", kText, kName, 0},
    {"drive_letter", kText, kName, 0},
    {"share_name", kText, kName, 0},
    {"share_user", kText, kName, 0},
    {"share_password", kText, kName, 0},
    {"user_name", kText, kName, 0},
    {"user_password", kText, kName, 0},
    {"command", kText, kName, 0},
    {"save_html_reports", kText, kPath, 0},
    {"save_pdf_reports", kText, kPath, 0},
    {"save_text_reports", kText, kPath, 0},
    {"save_csv_reports", kText, kPath, 0},
    {"save_xml_reports", kText, kPath, 0},
    {"server_about", kFlag, 0, 0},
    {"server_status", kFlag, 0, 0},
    {"server_debug_log", kFlag, 0, 0},
    {"server_clear_debug_log", kFlag, 0, 0},
    {"server_show_commands", kFlag, 0, 0},
    {"server_add_command", kText, kName, 0},
    {"server_command_status", kText, kName, 0},
    {"server_command_debug_status", kText, kName, 0},
    {"server_start_command", kText, kName, 0},
    {"server_pause_command", kText, kName, 0},
    {"server_resume_command", kText, kName, 0},
    {"server_stop_command", kText, kName, 0},
    {"server_execute_command", kText, kName, 0},
    {"server_delete_command", kText, kName, 0},
    {"server_export_reports", kFlag, 0, 0},
    {"server_import_reports", kFlag, 0, 0},
    {"server_analyze_hosts", kFlag, 0, 0},
    {"server_analyze_users", kFlag, 0, 0},
    {"server_map_network_share", kFlag, 0, 0},
    {"server_batch_classify", kFlag, 0, 0},
    {"server_batch_classify_test", kFlag, 0, 0},
    {"server_export_config", kText, kPath, 0},
    {"server_import_config", kText, kPath, 0},
    {"server_show_users", kFlag, 0, 0},
    {"server_add_user", kFlag, 0, 0},
    {"server_delete_user", kFlag, 0, 0},
    {"server_delete_all_users", kFlag, 0, 0},
    {"server_show_input_stats", kFlag, 0, 0},
    {"server_clear_input_stats", kFlag, 0, 0},
    {"server_test", kText, kPath, 0},
};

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

const char* ZRK_VandraOptions::Canonical(const char* word)
{
    static constexpr const char* kSpellings[][2] = {{"--help", "-help"}, {"-h", "-help"}, {"--version", "-v"}};
    for (const auto& spelling : kSpellings)
        if (word && strcmp(word, spelling[0]) == 0) return spelling[1];
    return word;
}

const ZRK_VandraOptions::Option* ZRK_VandraOptions::Find(const char* name)
{
    for (const Option& option : kOptions)
        if (name && strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

int ZRK_VandraOptions::ParseNumber(const char* text, uint64_t limit, uint64_t* value)
{
    if (!text || !*text) return 0;
    uint64_t number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        number = number * 10 + uint64_t(*p - '0');
        if (number > limit) return 0;
    }
    if (value) *value = number;
    return 1;
}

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
        if (!CheckValue(*option, field->GetValue() ? field->GetValue() : "", why)) return 0;
        uint32_t known = 0;
        const tagZRK_VANDRA_ACTION* table = ZRK_VandraSupport::GetActionOptions(&known);
        for (uint32_t k = 0; k < known; ++k) {
            if (strcmp(table[k].option, option->name) != 0) continue;
            actions += (actionCount++ ? " and -" : "-") + std::string(table[k].option);
        }
    }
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
