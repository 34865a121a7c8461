#pragma once
// One export of a report to a file in a report format, optionally packed into
// a zip archive: the work of the reporter's thread for every file format but
// the native one.
//
// The target appears only when complete; a failure or a stop leaves no file
// (neither the target nor any temporary file) behind.
#include "writers/WPQ_ReportWriter.h"

#include <cstdint>

class ZRK_ClsReport;

class WPQ_ReportExport
{
  public:
    struct Options {
        uint32_t levels = 0;        // 0: every level
        uint32_t filesPerClass = 0; // files listed per class
        int filterOnly = 0;
        int compress = 0; // pack the file into the zip archive target
    };
    // 1 on success; 0 with err (ZRK_ERR_NOT_SUPPORTED for a format without a
    // writer, ZRK_ERR_CANCELED when progress asked to stop).
    static int Export(ZRK_ClsReport* report, uint32_t format, const char* target, const Options& options,
                      const WPQ_ReportWriter::Progress& progress, uint32_t* err);
    // The same for a model of any kind (it is borrowed for the call).
    static int Export(const WPQ_ReportModel& model, uint32_t format, const char* target, int compress,
                      const WPQ_ReportWriter::Progress& progress, uint32_t* err);
    // Packs the file source into a new zip archive target as entryName.
    static int ZipFile(const char* source, const char* entryName, const char* target, uint32_t* err);
};
