#pragma once
// The command line of vandras: the one table of its options with the value
// each takes, the usage text (-help, --help, -h; also the source of its
// manual page), the parse of the words into the options object and the check
// of the whole line.
//
//   vandras [-console] [-control_port N] [-web_access_port N] [-login_timeout S]
//           [-max_connections N] [-upload_rate K] [-upload_window S] [-conf_name NAME] [-account NAME]
//   vandras -setup [-web on|off] [-web_access_port N] [-control_port N] [-conf_name NAME] [-account NAME]
//   vandras -help | --help | -h
//
// The words after an option up to the next option are its value, joined by
// blanks (a repeated option goes on with its earlier value). An unknown
// option, an option of -setup without it, a value that is not what its
// option takes, or a word that belongs to no option (a word before the first
// option, a word after a flag, a second word after a number or after on|off)
// is a malformed command line (start-up code 104): the server never starts on
// a line it would misread. Only -conf_name takes several words (a name with
// blanks).
//
// Stateless; any thread.
#include <cstdint>
#include <cstdio>
#include <string>

class ZRK_ConfigObj;

class ZRK_VandrasOptions
{
  public:
    // 1 when a word of the command line asks for the usage text.
    static int IsHelp(int argc, char** argv);
    // 1 when the command line asks for the first-configuration step (-setup).
    static int IsSetup(int argc, char** argv);
    // Writes the usage text.
    static void PrintUsage(FILE* out);
    // Adds one field per option to options ("Params"), in the order of first
    // appearance. 0 with the reason in why for a word before the first
    // option, an empty or overlong option name and a value longer than
    // ZRK_VANDRA_OPTION_SIZE - 1 (refused, never cut); options may then hold
    // some of the fields.
    static int Parse(int argc, char** argv, ZRK_ConfigObj* options, std::string* why);
    // Checks the parsed options against the table. 0 with the reason in why
    // (naming the option, or the word that belongs to no option).
    static int Check(ZRK_ConfigObj* options, std::string* why);
    // Parse and Check on a scratch object: the whole line, before the
    // program touches its folder. 0 with the reason in why.
    static int CheckCommandLine(int argc, char** argv, std::string* why);
    // The value of a number option (-control_port, -web_access_port,
    // -login_timeout) as Check accepts it; fallback when the option is absent
    // or its value is not one.
    static uint32_t ReadNumber(ZRK_ConfigObj* options, const char* name, uint32_t fallback);
};
