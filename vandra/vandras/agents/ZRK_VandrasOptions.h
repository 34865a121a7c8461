#pragma once
// The command line of vandras: the one table of its options, the usage text
// (-help, --help, -h; also the source of its manual page) and the check that
// refuses an option the program does not know.
//
//   vandras [-console] [-control_port N] [-web_access_port N] [-login_timeout S]
//           [-max_connections N] [-upload_rate K] [-upload_window S] [-conf_name NAME]
//   vandras -setup [-web on|off] [-web_access_port N] [-control_port N] [-conf_name NAME]
//   vandras -help | --help | -h
//
// An unknown option, or one that belongs to -setup given without it, is a
// malformed command line (start-up code 104): the server never starts on a
// line it would misread.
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
    // Checks the parsed options ("Params": one field per option). 0 with the
    // reason in why for an unknown option or an option of -setup without it.
    static int Check(ZRK_ConfigObj* options, std::string* why);
};
