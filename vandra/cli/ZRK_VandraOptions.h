#pragma once
// The options the console program knows, with the kind of value each takes,
// and the check of a parsed command line against them before any handler
// runs: an unknown option, a value where none belongs, a number that is not a
// whole number in its range, a text longer than the buffer it goes into, an
// empty directory name or two file actions at once are refused here with the
// option and the reason, so that nothing runs on a command line that says
// something other than what the user meant.
//
// Stateless; any thread.
#include <cstdint>
#include <string>
#include <vector>

class ZRK_ConfigObj;
template <class T> class ZRK_List;

class ZRK_VandraOptions
{
  public:
    enum Kind : uint32_t {
        kFlag,   // no value
        kText,   // any text shorter than limit bytes (may be empty)
        kNumber, // a whole decimal number from minimum to limit
    };
    struct Option {
        const char* name;
        Kind kind;
        uint64_t limit;   // text: buffer size; number: largest value
        uint64_t minimum; // number: smallest value
    };

    // 1 when the options and inputs may run; else 0 with why naming the
    // option ("-titel: unknown option").
    static int Check(ZRK_ConfigObj* options, ZRK_List<uint32_t>* inputs, std::string* why);
    // The table entry of name; null for an unknown option.
    static const Option* Find(const char* name);
    // Every option of the table.
    static const std::vector<Option>& GetTable();
    // How a command line writes the option with a value of its kind, for a
    // message that tells the form to use: "-save_to_database" (a flag),
    // "-save_csv_report PATH", "-title TEXT", "-levels N"; the name as it is
    // for an option the table does not know.
    static std::string Form(const char* name);
    // Reads a whole decimal number: digits only, no sign or blank, at most
    // limit. 0 for anything else.
    // The option a GNU spelling stands for ("--help" and "-h": "-help",
    // "--version": "-v"); any other word as it is.
    static const char* Canonical(const char* word);
    static int ParseNumber(const char* text, uint64_t limit, uint64_t* value);
};
