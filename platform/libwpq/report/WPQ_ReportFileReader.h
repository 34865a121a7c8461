#pragma once
// Reads a native report file section by section and checks everything it can
// before handing a section out: magic, version, header and frame checksums,
// lengths against the limits and the file size, the payload checksum, the
// decompressed size, the sequence of sections and the END seal, and that
// nothing follows END.
//
// Results are 1 on success and 0 on failure with err set and GetErrorText()
// saying what is wrong and where ("section 7 (FILE) at offset 123: ...").
// The payload handed out by ReadSection stays valid until the next call.
// One thread at a time.
#include "report/WPQ_ReportFormat.h"

#include <cstdint>
#include <vector>

typedef struct ZSTD_DCtx_s ZSTD_DCtx;

class WPQ_ReportFileReader
{
  public:
    WPQ_ReportFileReader();
    ~WPQ_ReportFileReader();
    WPQ_ReportFileReader(const WPQ_ReportFileReader&) = delete;
    WPQ_ReportFileReader& operator=(const WPQ_ReportFileReader&) = delete;

    int OpenFile(const char* path, uint32_t* err);
    // A quick test of a whole file without reading its sections: the header
    // and the END seal at its very end. It finds a cut or overwritten file
    // (ZRK_ERR_TRUNCATED, ZRK_ERR_BAD_FORMAT, ZRK_ERR_CHECKSUM) in two reads;
    // only a full read checks every section. 1 when both hold.
    static int CheckEnds(const char* path, uint32_t* err);
    // Reads an image in memory; the caller keeps it alive while reading.
    int OpenMemory(const uint8_t* data, size_t length, uint32_t* err);

    // The next section. The END section is checked here and handed out as
    // type kEnd (with an empty payload); reading past it fails.
    int ReadSection(uint32_t* type, const uint8_t** data, uint32_t* length, uint32_t* err);

    const char* GetErrorText() const { return m_errorText; }
    uint32_t GetSequence() const { return m_sequence; }
    // Lets a caller add its own finding about the current section to the error text.
    int FailSection(uint32_t code, const char* what, uint32_t* err);

  private:
    int ReadExact(void* buffer, size_t length);
    int Fail(uint32_t code, const char* what, uint32_t* err);
    void Close();

    ZSTD_DCtx* m_dctx = nullptr;
    int m_fd = -1;
    const uint8_t* m_memory = nullptr;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
    uint64_t m_sectionOffset = 0;
    uint32_t m_sectionType = 0;
    uint32_t m_sequence = 0;
    uint32_t m_chainCrc = 0;
    bool m_ended = false;
    std::vector<uint8_t> m_stored;
    std::vector<uint8_t> m_raw;
    char m_errorText[260] = "";
};
