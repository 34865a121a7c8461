#pragma once
// Maps a ZRK_ClsReport onto the sections of the native report file and back;
// docs/report-file-format.md describes the payloads.
//
// Write streams the report through a WPQ_ReportFileWriter: file entries and
// paths go out in chunks of about 1 MiB, so memory stays flat however large
// the report. Read fills an empty report from a WPQ_ReportFileReader and checks
// every reference it restores (string indexes, path ids, user ids, entry
// counts, the order of the sections); a finding fails the read with the
// reader's error text naming the section. The caller clears the report after
// a failed read.
#include <cstdint>

class ZRK_ClsReport;
class ZRK_ProgressObj;
class WPQ_ReportFileReader;
class WPQ_ReportFileWriter;

class WPQ_ReportCodec
{
  public:
    // progress (may be null) gets 0..100 as the entries go out.
    static int Write(ZRK_ClsReport& report, WPQ_ReportFileWriter& writer, ZRK_ProgressObj* progress, uint32_t* err);
    // loadFiles 0 skips the path table and the file entries.
    static int Read(ZRK_ClsReport& report, WPQ_ReportFileReader& reader, int loadFiles, ZRK_ProgressObj* progress,
                    uint32_t* err);
};
