/*
 * Checks the command line before the program uses it and decides whether it may start. Check looks
 * for a help word first, then walks the words, matching each option with the program's own table
 * and after that with Qt's. The first error goes through Refuse, which prints the reason and the
 * usage. Nothing is stored: the values are only checked.
 */
#include "window/WPQ_StartOptions.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Qt's generic options (QGuiApplication, QApplication and the X11 platform
// plugin): QApplication removes them before the program reads its own.
struct QtOption {
    const char* name;
    // True when the option takes a value.
    bool value;
};
const QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"style", true},           {"stylesheet", true},         {"display", true},       {"geometry", true},
    {"reverse", false},        {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

bool IsHelp(const char* word)
{
    return strcmp(word, "-help") == 0 || strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0;
}

const QtOption* FindQt(const char* name)
{
    for (const QtOption& option : kQtOptions) {
        const size_t length = strlen(option.name);
        // "-style=fusion" gives its value in the same word.
        if (strncmp(name, option.name, length) == 0 && (name[length] == 0 || name[length] == '=')) return &option;
    }
    return nullptr;
}

// Compares the whole name, so "-name=value" does not match an own option "name"; its value has to
// be a separate word.
const WPQ_StartOptions::Option* FindOwn(const char* name, const WPQ_StartOptions::Option* options, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (strcmp(options[i].name, name) == 0) return &options[i];
    return nullptr;
}

// A whole decimal number from 1 to maximum.
bool InRange(const std::string& text, uint32_t maximum)
{
    // Ten digits hold the largest 32-bit number, 4294967295, and cannot overflow strtoull. The
    // digit test also keeps out signs and spaces, which strtoull would accept.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long number = strtoull(text.c_str(), nullptr, 10);
    return number >= 1 && number <= maximum;
}

// Its 0 is the result of Check, so a caller can return it directly.
int Refuse(const char* program, const WPQ_StartOptions::Option* options, size_t count, const std::string& why,
           int* exitCode)
{
    fprintf(stderr, "%s: %s\n\n", program, why.c_str());
    WPQ_StartOptions::PrintUsage(stderr, program, options, count);
    *exitCode = 1;
    return 0;
}

} // namespace

void WPQ_StartOptions::PrintUsage(FILE* out, const char* program, const Option* options, size_t count)
{
    std::string usage = std::string("Usage: ") + program;
    for (size_t i = 0; i < count; ++i)
        usage +=
            std::string(" [-") + options[i].name + (options[i].value ? std::string(" ") + options[i].value : "") + "]";
    fprintf(out, "%s\n\nOptions:\n", usage.c_str());
    for (size_t i = 0; i < count; ++i) {
        std::string left =
            std::string("-") + options[i].name + (options[i].value ? std::string(" ") + options[i].value : "");
        fprintf(out, "  %-22s %s\n", left.c_str(), options[i].help);
    }
    fprintf(out, "  %-22s %s\n", "-help", "shows this text");
    fprintf(out, "\nQt's own options (-platform NAME, -style NAME, -display NAME, -reverse, ...) go to Qt.\n");
    fflush(out);
}

// Returns 1 when the program may go on and leaves *exitCode untouched. On 0 the program should end
// with *exitCode: 0 after help, 1 after an error.
int WPQ_StartOptions::Check(const char* program, const Option* options, size_t count, int argc, char** argv,
                            int* exitCode)
{
    // A pass of its own, so help wins over an error in an earlier word and even where a value is
    // expected, as in "-style -help".
    for (int i = 1; i < argc; ++i)
        if (IsHelp(argv[i])) {
            PrintUsage(stdout, program, options, count);
            *exitCode = 0;
            return 0;
        }
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || !word[1])
            return Refuse(program, options, count, std::string("unexpected argument '") + word + "'", exitCode);
        const char* name = word + 1;
        // The value: the words up to the next option.
        std::string value;
        int next = i + 1;
        // Words are joined with one space: "-title My Window" gives "My Window". A word that
        // begins with '-' ends the value, so an own option cannot take "-5".
        for (; next < argc && argv[next][0] != '-'; ++next)
            value += (value.empty() ? "" : " ") + std::string(argv[next]);
        if (const Option* own = FindOwn(name, options, count)) {
            if (!own->value && !value.empty())
                return Refuse(program, options, count, std::string(word) + " takes no value", exitCode);
            if (own->value && value.empty())
                return Refuse(program, options, count, std::string(word) + " needs a value (" + own->value + ")",
                              exitCode);
            // A maximum of 0 means that the value is free text and gets no number check.
            if (own->maximum && !InRange(value, own->maximum))
                return Refuse(program, options, count,
                              std::string(word) + ": '" + value + "' is not a whole number from 1 to " +
                                  std::to_string(own->maximum),
                              exitCode);
            // The loop adds the 1 again. An option at 1 with two value words has next 4, so i
            // becomes 3 and the loop goes on at 4.
            i = next - 1;
            continue;
        }
        const QtOption* qt = FindQt(name);
        if (!qt) return Refuse(program, options, count, std::string("unknown option ") + word, exitCode);
        // Qt's value is the one next word (or the text after '=').
        if (qt->value && !strchr(name, '=')) {
            if (i + 1 >= argc) return Refuse(program, options, count, std::string(word) + " needs a value", exitCode);
            // Unlike an own value, this word may begin with '-'. Further words are checked again:
            // in "-style fusion x" the "x" is refused as unexpected.
            ++i;
        }
    }
    return 1;
}
