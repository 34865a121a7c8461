#pragma once
// Settings of a copy, move or compressed copy of files: inputs, destination,
// threads, modes, metadata flags and the performance mode (medium: file
// delay 5, block delay 1; low: 50 and 20; else 0 and 0). Copies are deep.
#include "commands/WPQ_FileOpCommand.h"

// Copy flags.
enum : uint32_t {
    ZRK_COPY_ATTRIBUTES = 0x1,
    ZRK_COPY_OWNER = 0x2,
    ZRK_COPY_TIMESTAMPS = 0x4,
    ZRK_COPY_DACL = 0x8,
    ZRK_COPY_SACL = 0x20,
    ZRK_COPY_SHOW_PROGRESS = 0x40,
    ZRK_COPY_VERIFY = 0x80,
    ZRK_COPY_COMPRESSED = 0x400,
};

class ZRK_CopyCommand : public WPQ_FileOpCommand<ZRK_CopyCommand>
{
  public:
    explicit ZRK_CopyCommand(WPQ_ConfigUser* userConfig = nullptr) : WPQ_FileOpCommand(userConfig)
    {
        m_destDir[0] = '\0';
    }

    int IsMove() const { return m_move; }
    void SetMove(int move) { m_move = move; }
    uint32_t GetOverwriteMode() const { return m_overwriteMode; }
    void SetOverwriteMode(uint32_t mode) { m_overwriteMode = mode; }
    uint32_t GetNamingMode() const { return m_namingMode; }
    void SetNamingMode(uint32_t mode) { m_namingMode = mode; }

    uint32_t GetCopyMetaData() const { return m_copyMetaData; }
    void SetCopyMetaData(uint32_t flags) { m_copyMetaData = flags; }
    void AddMetaDataFlags(uint32_t flags) { m_copyMetaData |= flags; }
    uint32_t GetVerify() const { return m_copyMetaData & ZRK_COPY_VERIFY; }
    void SetVerify(int on) { SetBit(ZRK_COPY_VERIFY, on); }
    uint32_t GetShowProgress() const { return m_copyMetaData & ZRK_COPY_SHOW_PROGRESS; }
    void SetShowProgress(int on) { SetBit(ZRK_COPY_SHOW_PROGRESS, on); }
    uint32_t IsCompressedCopy() const { return m_copyMetaData & ZRK_COPY_COMPRESSED; }
    void SetCompressedCopy(int on) { SetBit(ZRK_COPY_COMPRESSED, on); }
    // 1 when owner, DACL or SACL are to be copied.
    int AreAdminPrivilegesRequired() const
    {
        return (m_copyMetaData & (ZRK_COPY_OWNER | ZRK_COPY_DACL | ZRK_COPY_SACL)) ? 1 : 0;
    }

    uint32_t GetCopyMode() const { return m_copyMode; }
    void SetCopyMode(uint32_t mode) { m_copyMode = mode; }
    uint32_t GetVerifyMode() const { return m_verifyMode; }
    void SetVerifyMode(uint32_t mode) { m_verifyMode = mode; }
    uint32_t GetRetryCount() const { return m_retryCount; }
    void SetRetryCount(uint32_t n) { m_retryCount = n; }
    uint32_t GetRetryDelay() const { return m_retryDelay; }
    void SetRetryDelay(uint32_t ms) { m_retryDelay = ms; }
    uint32_t GetBufferSize() const { return m_bufferSize; }
    void SetBufferSize(uint32_t bytes) { m_bufferSize = bytes; }
    uint32_t GetBufferAlignment() const { return m_bufferAlignment; }
    void SetBufferAlignment(uint32_t bytes) { m_bufferAlignment = bytes; }

    const char* GetDestDir() const { return m_destDir; }
    // A path: refused (0, unchanged) when it does not fit, never cut.
    int SetDestDir(const char* path);

    // Serialize, Deserialize, DeserializeNew, ExportXml, ImportXml:
    // WPQ_FileOpCommand, by the table of Fields.

  private:
    friend class WPQ_FileOpCommand<ZRK_CopyCommand>;
    static constexpr const char* kXmlName = "CopyCommand";
    static const WPQ_FieldDesc* Fields(size_t* count);
    void SetBit(uint32_t bit, int on) { m_copyMetaData = on ? (m_copyMetaData | bit) : (m_copyMetaData & ~bit); }

    int m_move = 0;
    uint32_t m_overwriteMode = 0;
    uint32_t m_namingMode = 0;
    uint32_t m_copyMetaData = ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS;
    uint32_t m_copyMode = 0;
    uint32_t m_verifyMode = 0;
    uint32_t m_retryCount = 3;
    uint32_t m_retryDelay = 1000;
    uint32_t m_bufferSize = 1048576;
    uint32_t m_bufferAlignment = 4096;
    char m_destDir[ZRK_PATH_SIZE]; // terminated by the constructor (see WPQ_Command::Shared)
};
