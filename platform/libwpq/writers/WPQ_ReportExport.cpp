/*
 * Runs one export: picks the writer for a format, lets it write the model and, if asked, packs the
 * result into a zip archive. The first Export builds a model from a report and hands it to the
 * second, which does the work for any model. Without packing, the writer gets the target itself;
 * with packing, it writes a temporary file that ZipFile then reads. Each step reports failure as 0
 * and the next one is not started.
 */
#include "writers/WPQ_ReportExport.h"
#include "base/WPQ_Escape.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "report/ZRK_ClsReport.h"
#include "writers/WPQ_ReportOutput.h"

#include <minizip/zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithZip(const std::string& name)
{
    // The case of the ending is ignored. A name that is only ".zip" does not count, since nothing
    // would remain after the cut.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".zip") == 0;
}
} // namespace

int WPQ_ReportExport::ZipFile(const char* source, const char* entryName, const char* target, uint32_t* err)
{
    WPQ_ReportOutput out;
    if (!out.Reserve(target, err)) return 0;
    FILE* in = fopen(source, "rb");
    if (!in) {
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> inGuard(in, fclose);
    zipFile zip = zipOpen64(out.GetTempPath(), APPEND_STATUS_CREATE);
    if (!zip) {
        if (err) *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    zip_fileinfo info = {};
    time_t now = time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    info.tmz_date.tm_sec = uInt(parts.tm_sec);
    info.tmz_date.tm_min = uInt(parts.tm_min);
    info.tmz_date.tm_hour = uInt(parts.tm_hour);
    info.tmz_date.tm_mday = uInt(parts.tm_mday);
    info.tmz_date.tm_mon = uInt(parts.tm_mon);
    // tm_year counts from 1900, while the archive field is given the full year: 124 becomes 2024.
    // The month stays zero-based in both.
    info.tmz_date.tm_year = uInt(parts.tm_year + 1900);
    // The final 1 turns on zip64 for the entry, without which data over 4 GiB would not fit.
    // Negative window bits select raw deflate, the form zip entries hold.
    int rc = zipOpenNewFileInZip4_64(zip, entryName, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                     0, 0, WPQ_Escape::ZipNameFlags(entryName), 1);
    std::vector<char> buffer(1 << 20);
    size_t n = 0;
    while (rc == ZIP_OK && (n = fread(buffer.data(), 1, buffer.size(), in)) > 0)
        rc = zipWriteInFileInZip(zip, buffer.data(), unsigned(n));
    // fread returns 0 at the end of the file and on an error alike; without this test a read error
    // would pass as a complete, shorter entry.
    if (rc == ZIP_OK && ferror(in)) rc = ZIP_ERRNO;
    int closeEntry = zipCloseFileInZip(zip);
    // Both closes run even after an error, to release the handle. zipClose also writes the central
    // directory, so its result counts and Commit must wait for it.
    int closeZip = zipClose(zip, nullptr);
    if (rc != ZIP_OK || closeEntry != ZIP_OK || closeZip != ZIP_OK) {
        if (err) *err = rc == ZIP_ERRNO && errno ? ZRK_ErrorFromErrno() : ZRK_ERR_INTERNAL;
        return 0;
    }
    return out.Commit(err);
}

int WPQ_ReportExport::Export(ZRK_ClsReport* report, uint32_t format, const char* target, const Options& options,
                             const WPQ_ReportWriter::Progress& progress, uint32_t* err)
{
    if (!report || !target || !*target) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    WPQ_ReportModel model(report, options.levels, options.filesPerClass, options.filterOnly);
    return Export(model, format, target, options.compress, progress, err);
}

int WPQ_ReportExport::Export(const WPQ_ReportModel& model, uint32_t format, const char* target, int compress,
                             const WPQ_ReportWriter::Progress& progress, uint32_t* err)
{
    if (!target || !*target) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    std::unique_ptr<WPQ_ReportWriter> writer(WPQ_ReportWriter::Create(format));
    if (!writer) {
        if (err) *err = ZRK_ERR_NOT_SUPPORTED;
        return 0;
    }
    writer->SetProgress(progress);
    // For a format that is not compressible the compress option has no effect, and the plain file
    // is written to target.
    if (!compress || !WPQ_ReportWriter::IsCompressible(format)) return writer->Write(model, target, err);

    // The format's file goes to a private name beside the archive, is packed
    // and removed, whatever happens.
    std::string inner = std::string(target) + ".part.XXXXXX";
    if (!ZRK_Fd(mkstemp(inner.data())).IsOpen()) { // the name is taken; the writer opens it itself
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    // The guard keeps a pointer into inner, so inner must not be changed from here on. It removes
    // the file on every return below, success included.
    std::unique_ptr<const char, void (*)(const char*)> cleanup(inner.c_str(), [](const char* p) { unlink(p); });
    if (!writer->Write(model, inner.c_str(), err)) return 0;
    // The entry is named after the archive: "/out/usage.csv.zip" holds "usage.csv", while
    // "/out/usage" in CSV format gets the format's extension added.
    std::string entry = BaseName(target);
    if (EndsWithZip(entry))
        entry.resize(entry.size() - 4);
    else
        entry += std::string(".") + WPQ_ReportWriter::GetFileExtension(format);
    if (entry.empty()) entry = std::string("report.") + WPQ_ReportWriter::GetFileExtension(format);
    // The last point at which a stop is noticed, because ZipFile takes no progress callback.
    if (progress && !progress(97)) {
        if (err) *err = ZRK_ERR_CANCELED;
        return 0;
    }
    return ZipFile(inner.c_str(), entry.c_str(), target, err);
}
