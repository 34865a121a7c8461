#pragma once
// Settings of a delete of files: inputs, empty directories, wiping, threads
// and the performance mode (medium: file delay 5, block delay 1; low: 50 and
// 20; else 0 and 0). Copies are deep.
#include "commands/WPQ_FileOpCommand.h"

class ZRK_DelCommand : public WPQ_FileOpCommand<ZRK_DelCommand>
{
  public:
    explicit ZRK_DelCommand(WPQ_ConfigUser* userConfig = nullptr) : WPQ_FileOpCommand(userConfig) {}

    int GetDeleteEmptyDirs() const { return m_deleteEmptyDirs; }
    void SetDeleteEmptyDirs(int flag) { m_deleteEmptyDirs = flag; }
    int GetWipe() const { return m_wipe; }
    void SetWipe(int flag) { m_wipe = flag; }
    uint32_t GetWipeMode() const { return m_wipeMode; }
    void SetWipeMode(uint32_t mode) { m_wipeMode = mode; }

    // Serialize, Deserialize, DeserializeNew, ExportXml, ImportXml:
    // WPQ_FileOpCommand, by the table of Fields.

  private:
    friend class WPQ_FileOpCommand<ZRK_DelCommand>;
    static constexpr const char* kXmlName = "DelCommand";
    static const WPQ_FieldDesc* Fields(size_t* count);

    int m_deleteEmptyDirs = 0;
    int m_wipe = 0;
    uint32_t m_wipeMode = 0;
};
