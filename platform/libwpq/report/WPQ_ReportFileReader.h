#pragma once
// Reads a native report file section by section and checks everything it can
// before handing a section out: magic, version, header and frame checksums,
// lengths against the limits and the file size, the payload checksum, the
// decompressed size, the sequence of sections and the END seal, and that
// nothing follows END.
//
// A large file or image is read ahead on a thread of the reader's own: while
// the caller decodes one section, the next few are read from the disk,
// checked and decompressed, so the disk and zstd never hold the caller up.
// The sections, their checks and their faults are the same either way; a
// fault is handed out when the caller reaches its section.
//
// Results are 1 on success and 0 on failure with err set and GetErrorText()
// saying what is wrong and where ("section 7 (FILE) at offset 123: ...").
// The payload handed out by ReadSection stays valid until the next call.
// One caller thread at a time.
#include "ZRK_Fd.h"
#include "ZRK_StdMutex.h"
#include "report/WPQ_ReportFormat.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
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

    // Files and images from this size on are read ahead on a thread.
    static constexpr uint64_t kReadAheadMin = 2 * uint64_t(WPQ_ReportFormat::kChunkSize);

  private:
    // One section as read and checked, ahead of the caller or on its turn.
    struct Section {
        uint32_t sequence = 0; // its place in the file
        uint64_t offset = 0;   // of its frame
        uint32_t type = 0;     // 0 until its frame is read
        bool end = false;      // the END seal, checked
        const uint8_t* payload = nullptr;
        uint32_t length = 0;
        uint32_t code = 0;          // not 0: the section failed
        const char* what = nullptr; // why
        std::vector<uint8_t> stored;
        std::vector<uint8_t> raw;
    };
    // Reads and checks the next section into s; false when it failed (s says why).
    bool Decode(Section& s);
    bool Bad(Section& s, uint32_t code, const char* what);
    int ReadExact(void* buffer, size_t length);
    std::unique_ptr<Section> NextSection();
    void StartReadAhead();
    void StopReadAhead();
    void ReadAheadLoop();
    int Fail(uint32_t code, const char* what, uint32_t* err);
    void Close();

    // The decoding position: the read-ahead thread's while it runs, else the caller's.
    ZSTD_DCtx* m_dctx = nullptr;
    ZRK_Fd m_fd;
    const uint8_t* m_memory = nullptr;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
    uint32_t m_decoded = 0; // sections read so far
    uint32_t m_chainCrc = 0;

    // What the caller was handed last.
    std::unique_ptr<Section> m_current;
    uint64_t m_sectionOffset = 0;
    uint32_t m_sectionType = 0;
    uint32_t m_sequence = 0;
    bool m_ended = false;
    char m_errorText[260] = "";

    // Read-ahead: sections checked and waiting, and buffers to reuse.
    static constexpr size_t kAhead = 3;
    ZRK_StdMutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Section>> m_ready ZRK_GUARDED_BY(m_lock);
    std::vector<std::unique_ptr<Section>> m_spare ZRK_GUARDED_BY(m_lock);
    bool m_stopAhead ZRK_GUARDED_BY(m_lock) = false;
    bool m_aheadDone ZRK_GUARDED_BY(m_lock) = false; // the thread has read its last section
    std::thread m_ahead;
};
