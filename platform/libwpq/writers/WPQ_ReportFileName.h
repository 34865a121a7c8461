#pragma once
// Where a report file goes, from what a user gave: the value of a save
// option, or the file of a command that saves its report after every run.
//
// Build: an empty value means a new name in the default folder (the reports
// folder of the data folder unless one is given), an existing folder a new
// name "vandra_report_<date>_<time>_<n>.<ext>" in it, anything else is the
// file itself.
//
// BuildConfined: for a program that writes with rights of its own (the
// server): the file must lie directly in folder. An empty value or the folder
// itself gets a new name there, a plain file name is taken there, and a path
// is accepted only when it names a file directly in the folder; anything
// else is refused, so that what a command says cannot make the program write
// elsewhere.
#include <cstdint>

class WPQ_ReportFileName
{
  public:
    // manage (may be null) is 1 for a name the system chose. 0 when the
    // format has no file, the default folder cannot be made or the path does
    // not fit.
    static int Build(uint32_t format, const char* value, const char* defaultFolder, char* path, uint32_t size,
                     int* manage);
    // 0 when the value names no file directly in folder (or it does not fit).
    static int BuildConfined(uint32_t format, const char* value, const char* folder, char* path, uint32_t size);
    // 1 for an existing folder (links followed).
    static int IsFolder(const char* path);

  private:
    // A fresh name in folder; the counter keeps two reports of one second apart.
    static int NewNameIn(const char* folder, const char* extension, char* path, uint32_t size);
};
