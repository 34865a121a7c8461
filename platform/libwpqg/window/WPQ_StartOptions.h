#pragma once
// The command line of a GUI program, checked before the toolkit starts, so
// that asking for help, a mistyped option or a missing value needs no
// display: the program's own options (each with a value or none) and Qt's
// generic options, which QApplication takes itself (-platform NAME, -style
// NAME, -display NAME, -reverse, ...).
//
// What passes is parsed afterwards as before (WPQ_MainWindow::ParseCommandLine);
// a value may be several words ("-execute Nightly Backup").
//
// Stateless; call from main before QApplication exists.
#include <cstddef>
#include <cstdint>
#include <cstdio>

class WPQ_StartOptions
{
  public:
    struct Option {
        const char* name;  // without the dash: "execute"
        const char* value; // the value's name in the usage ("PROFILE"); null for an option without one
        const char* help;  // one line of the usage
        uint32_t maximum;  // a number from 1 to maximum; 0: any text
    };

    // 1 when the program may start its window. 0 when it must end with
    // *exitCode: 0 after the usage on standard output for -help, --help and
    // -h; 1 after the reason and the usage on standard error for a word
    // before any option, an unknown option, a missing value or a number out
    // of its range.
    static int Check(const char* program, const Option* options, size_t count, int argc, char** argv, int* exitCode);

    // The usage: "Usage: PROGRAM [-name VALUE] ...", one line per option, and
    // a line on Qt's options.
    static void PrintUsage(FILE* out, const char* program, const Option* options, size_t count);
};
