/*
 * Turns the command line into named text values and checks them against one table of options.
 * Parse knows only the syntax: it splits the words into options and joined values. Check then
 * looks each name up in the table and tests its value by the option's kind. CheckCommandLine runs
 * both on a scratch object, just for the verdict, while ReadNumber later fetches a number from
 * kept options under the same limits. The first failure ends the work and leaves its reason in
 * why.
 */
#include "agents/ZRK_VandrasOptions.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraCtrl.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// The kind selects the branch of CheckValue. Parse does not know the kinds and joins the words
// after any option, so extra words are found only there.
enum class Value {
    kNone,   // a flag: no word may follow it
    kNumber, // one whole number from smallest to largest
    kOnOff,  // one word: on or off
    kWords,  // any words, joined by blanks into one text
    kName,   // one word that must be there
};

// The name is kept without its dash, as Parse stores it. The limits count only for kNumber, and
// meaning is read only for kNumber and kName, so the other kinds may leave it null.
struct Option {
    const char* name;
    Value value;
    int setupOnly; // meaningful only with -setup
    uint32_t smallest, largest;
    const char* meaning; // what a number stands for, in the refusal
};

// Every option of the program ("-name"; the help spellings are read before
// the options are parsed).
constexpr Option kOptions[] = {
    {"console", Value::kNone, 0, 0, 0, nullptr},
    {"control_port", Value::kNumber, 0, 0, 65535, "a port number"},
    {"web_access_port", Value::kNumber, 0, 0, 65535, "a port number"},
    {"login_timeout", Value::kNumber, 0, 1, 3600, "seconds"},
    {"max_connections", Value::kNumber, 0, 64, 65535, "a number of connections"},
    {"upload_rate", Value::kNumber, 0, 1, 1048576, "KiB a second"},
    {"upload_window", Value::kNumber, 0, 1, 3600, "seconds"},
    {"conf_name", Value::kWords, 0, 0, 0, nullptr},
    {"account", Value::kName, 0, 0, 0, "the name of the server's account"},
    {"setup", Value::kNone, 0, 0, 0, nullptr},
    {"web", Value::kOnOff, 1, 0, 0, nullptr},
};

// These are compared with their dashes, as whole words, anywhere on the line. They are not in
// kOptions, so Check would refuse them as unknown; the caller has to ask IsHelp first.
constexpr const char* kHelpWords[] = {"-help", "--help", "-h"};

// The ranges in this text are written by hand and nothing ties them to kOptions. A limit changed
// in the table, such as 64 to 65535 for max_connections, must be changed here too.
constexpr const char* kUsage =
    "Usage: vandras [-console] [-control_port N] [-web_access_port N] [-login_timeout S] [-max_connections N]\n"
    "               [-upload_rate K] [-upload_window S] [-conf_name NAME] [-account NAME]\n"
    "  or:  vandras -setup [-web on|off] [-web_access_port N] [-control_port N] [-conf_name NAME]\n"
    "               [-account NAME]\n"
    "  or:  vandras -help\n"
    "\n"
    "Vandra Server: keeps classification commands, periodic jobs, batch commands\n"
    "and space monitors, runs them and stores every result in its report store.\n"
    "Clients (vandra -server_...) connect over TLS on the control port or on the\n"
    "local socket; browsers on the web port (HTTPS) when the web interface is on.\n"
    "\n"
    "Options:\n"
    "  -console             run in a terminal: every message on the screen; Esc or\n"
    "                       Ctrl-C stops the server (exit code 0, 1 when it could\n"
    "                       not start)\n"
    "  -control_port N      listen for clients on port N for this run (0: any free\n"
    "                       port; default: the configuration's, else 9191)\n"
    "  -web_access_port N   serve the web interface on port N for this run, when it\n"
    "                       is switched on (default: the configuration's, else 9192)\n"
    "  -login_timeout S     seconds a client may take to log in on the control port,\n"
    "                       or to send a request's head to the web interface, before\n"
    "                       its connection is closed (1 to 3600, default 10)\n"
    "  -max_connections N   connections the control port and the local socket hold\n"
    "                       together (64 to 65535, default 1000); when all are taken\n"
    "                       a new one takes the place of one that has not logged in\n"
    "  -upload_rate K       KiB a second an upload of a report must move at least,\n"
    "                       over each -upload_window, or it is ended (1 to 1048576,\n"
    "                       default 64)\n"
    "  -upload_window S     seconds over which that rate is measured (1 to 3600,\n"
    "                       default 60)\n"
    "  -conf_name NAME      the product configuration's name (default vandrag); the\n"
    "                       words after it up to the next option make the name,\n"
    "                       joined by blanks\n"
    "  -account NAME        the server's own account (default vandra): started by\n"
    "                       root on a configuration folder of this account, the\n"
    "                       server runs as it (a folder of another account is\n"
    "                       refused), and it listens for local logins at\n"
    "                       /run/vandra/vandras.sock\n"
    "  -setup               write the configuration and the administrative password\n"
    "                       and exit, without starting the server (the first\n"
    "                       configuration of a new server, or a change while it is\n"
    "                       stopped); -web_access_port and -control_port are then\n"
    "                       kept in the configuration\n"
    "  -web on|off          with -setup: switch the web interface on (HTTPS, with\n"
    "                       the server's certificate) or off\n"
    "  -help, --help, -h    show this text and exit\n"
    "\n"
    "The whole command line is checked before anything else: an unknown option,\n"
    "a value its option does not take or a word that belongs to no option (a word\n"
    "before the first option, after a flag, or a second word after a number or\n"
    "on|off) is refused (exit code 104), before the configuration folder is read\n"
    "and before the check for another server on it. An option given twice goes\n"
    "on with the value it had.\n"
    "\n"
    "Without -console the server runs in the foreground as a service: systemd's\n"
    "Type=notify (the unit vandras.service) or any other supervisor; SIGTERM stops\n"
    "it. Its configuration, certificate, reports and the file admin_password (the\n"
    "administrative account's password, written on the first start) are in\n"
    "$VANDRA_HOME, else ~/.config/vandra; under systemd in /var/lib/vandra.\n"
    "\n"
    "Environment:\n"
    "  VANDRA_HOME          the configuration folder\n"
    "  VANDRA_SOCKET        the local socket (default: /run/vandra/vandras.sock for\n"
    "                       the server's account, else vandras.sock in that folder)\n"
    "\n"
    "Exit codes: 0 after a stop (or -setup, -help); 101 another server runs with\n"
    "this configuration folder; 104 the command line is malformed; 105 the product\n"
    "configuration cannot be loaded; 106 the services did not start; 107 the user\n"
    "configuration cannot be read; 108 it is damaged and cannot be reset.\n";

// The comparison is exact, including case. The result points into the constant table, so it stays
// valid for the whole run; null means that the program has no such option.
const Option* Find(const char* name)
{
    for (const Option& option : kOptions)
        if (strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

// Starts at 1 to pass over the program's own name. A word with a dash is never a value to Parse
// either, so a "-setup" found here is also an option there.
int HasWord(int argc, char** argv, const char* word)
{
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], word) == 0) return 1;
    return 0;
}

// A number option's value: decimal digits from smallest up to largest. 1
// with the number.
int ParseNumber(const char* text, uint32_t smallest, uint32_t largest, uint32_t* number)
{
    // Nine digits make at most 999999999, which fits in 32 bits, so the sum below cannot overflow.
    // Leading zeros count towards the nine. An empty text is refused here, which is how a number
    // option without a value fails.
    if (!text || !*text || strlen(text) > 9) return 0;
    uint32_t value = 0;
    for (const char* p = text; *p; ++p) {
        // Signs, blanks and hexadecimal letters all end here, so "+80" and "0x50" are no numbers.
        // The caller's number is still untouched then, and ReadNumber relies on that to keep its
        // fallback.
        if (*p < '0' || *p > '9') return 0;
        // For "443" the value goes 4, 44, 443.
        value = value * 10 + uint32_t(*p - '0');
    }
    if (value < smallest || value > largest) return 0;
    *number = value;
    return 1;
}

// The words of a joined value are its blanks apart: the first is the value
// of an option of one word, the next one belongs to no option.
int OneWord(const Option& option, const std::string& value, const char* takes, std::string* why)
{
    // A value without a blank passes, and so does an empty one: whether a word must be there is
    // for the caller to test.
    const size_t blank = value.find(' ');
    if (blank == std::string::npos) return 1;
    // Only the first surplus word is named. For "on x y" the blanks are at 2 and 4, so one
    // character from position 3 is taken, "x"; for "80 90" there is no second blank and the rest,
    // "90", is taken.
    const size_t end = value.find(' ', blank + 1);
    *why = "the word \"" + value.substr(blank + 1, end == std::string::npos ? end : end - blank - 1) +
           "\" belongs to no option (-" + option.name + " takes " + takes + ")";
    return 0;
}

// Returns 1 when the value suits the option's kind; why is written only on a refusal. The surplus
// word is tested before the value itself, so "80 90" is reported for its second word and not as a
// bad number.
int CheckValue(const Option& option, const std::string& value, std::string* why)
{
    switch (option.value) {
    case Value::kNone:
        if (value.empty()) return 1;
        // The blank put in front makes the first word of the value count as the surplus one: "x y"
        // becomes " x y", and "x" is named as belonging to no option.
        return OneWord(option, " " + value, "no value", why);
    case Value::kNumber: {
        if (!OneWord(option, value, "one number", why)) return 0;
        // The number is dropped after the test; only the text is kept in the options, and
        // ReadNumber converts it again when it is needed.
        uint32_t number = 0;
        if (ParseNumber(value.c_str(), option.smallest, option.largest, &number)) return 1;
        *why = std::string("-") + option.name + " needs " + option.meaning + " (" + std::to_string(option.smallest) +
               " to " + std::to_string(option.largest) + ") - " + value;
        return 0;
    }
    case Value::kOnOff:
        if (!OneWord(option, value, "on or off", why)) return 0;
        if (value == "on" || value == "off") return 1;
        *why = std::string("-") + option.name + " takes on or off";
        return 0;
    // Even an empty value passes, so -conf_name with no words after it is no error here.
    case Value::kWords: return 1;
    case Value::kName:
        if (value.empty()) {
            *why = std::string("-") + option.name + " needs " + option.meaning;
            return 0;
        }
        return OneWord(option, value, "one name", why);
    }
    // Reached only by a kind that has no case above, which is refused.
    return 0;
}

} // namespace

int ZRK_VandrasOptions::IsHelp(int argc, char** argv)
{
    for (const char* word : kHelpWords)
        if (HasWord(argc, argv, word)) return 1;
    return 0;
}

int ZRK_VandrasOptions::IsSetup(int argc, char** argv)
{
    return HasWord(argc, argv, "-setup");
}

void ZRK_VandrasOptions::PrintUsage(FILE* out)
{
    fputs(kUsage, out);
    fflush(out);
}

// Splits the line without judging names or values. "-conf_name my server -control_port 9191" gives
// conf_name the value "my server" and control_port the value "9191". On a syntax error, options
// has not been touched yet.
int ZRK_VandrasOptions::Parse(int argc, char** argv, ZRK_ConfigObj* options, std::string* why)
{
    // Options in their order of first appearance; a repeated option goes on
    // with its earlier value.
    std::vector<std::pair<std::string, std::string>> parsed;
    std::pair<std::string, std::string>* current = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A leading dash makes any word an option, so no value can begin with one: "-control_port
        // -5" is read as control_port without a value and an option named 5, which Check refuses
        // as unknown.
        if (word[0] == '-') {
            const char* name = word + 1;
            // A lone dash has no name. The size includes the terminating zero, so a name may have
            // at most ZRK_NAME_SIZE - 1 characters.
            if (!*name || strlen(name) >= ZRK_NAME_SIZE) {
                *why = std::string("invalid option - ") + word;
                return 0;
            }
            // The pointer leads into the vector, and growing the vector may move its elements. It
            // is therefore cleared here and set again, either by the search or from back() after
            // the append, before any value is added through it.
            current = nullptr;
            for (auto& option : parsed)
                if (option.first == name) current = &option;
            if (!current) {
                parsed.emplace_back(name, "");
                current = &parsed.back();
            }
            continue;
        }
        if (!current) {
            *why = std::string("the word \"") + word + "\" comes before any option";
            return 0;
        }
        // A repeated option adds to its value and does not replace it: "-control_port 80
        // -control_port 90" gives "80 90", which Check then refuses for its second word. For an
        // option of free words the pieces simply join up.
        std::string value = current->second.empty() ? std::string(word) : current->second + " " + word;
        // The value must fit its buffer whole: a cut value names another file or port.
        if (value.size() >= ZRK_VANDRA_OPTION_SIZE) {
            *why = "the value of -" + current->first + " is longer than " +
                   std::to_string(unsigned(ZRK_VANDRA_OPTION_SIZE - 1)) + " characters";
            return 0;
        }
        current->second = value;
    }
    // The fields are added only now that the whole line has been split, in the order the options
    // first appeared, which is also the order in which Check meets them if the object keeps it.
    for (const auto& option : parsed) {
        if (!options->AddField(option.first.c_str(), option.second.c_str(), 1)) {
            printf("Internal error 1123.\n");
            *why = "the options cannot be kept";
            return 0;
        }
    }
    return 1;
}

// Expects options that Parse has filled. It stops at the first option that is unknown, out of
// place or has a bad value, so why describes a single problem.
int ZRK_VandrasOptions::Check(ZRK_ConfigObj* options, std::string* why)
{
    // Looked up before the loop because the order on the line is free: in "-web on -setup" the web
    // option comes first and is still allowed.
    const int setup = options->IsFieldExists("setup");
    for (uint32_t i = 0; i < options->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!options->GetFieldByIndex(i, &field) || !field) continue;
        const Option* option = Find(field->GetName());
        if (!option) {
            *why = std::string("unknown option -") + field->GetName() + " (vandras -help lists the options)";
            return 0;
        }
        if (option->setupOnly && !setup) {
            *why = std::string("-") + field->GetName() + " is an option of -setup";
            return 0;
        }
        // A field without a value is tested as an empty text, which suits a flag but not a number
        // or a name.
        if (!CheckValue(*option, field->GetValue() ? field->GetValue() : "", why)) return 0;
    }
    return 1;
}

int ZRK_VandrasOptions::CheckCommandLine(int argc, char** argv, std::string* why)
{
    ZRK_ConfigObj options("Params");
    // Check runs only after Parse succeeded, so the reason of a syntax error is not overwritten by
    // a later one.
    return Parse(argc, argv, &options, why) && Check(&options, why);
}

// Gives the fallback when the option was not given, is not in the table or is not of the number
// kind. A value outside the limits also gives the fallback and is not moved to the nearest limit:
// 5000 for login_timeout is above 3600, so the fallback is returned.
uint32_t ZRK_VandrasOptions::ReadNumber(ZRK_ConfigObj* options, const char* name, uint32_t fallback)
{
    const Option* option = Find(name);
    // The same size that Parse holds values to, so any value it accepted fits here whole with its
    // terminating zero.
    char text[ZRK_VANDRA_OPTION_SIZE];
    uint32_t value = fallback;
    if (option && option->value == Value::kNumber && options->GetField(name, text, sizeof text))
        ParseNumber(text, option->smallest, option->largest, &value);
    return value;
}
