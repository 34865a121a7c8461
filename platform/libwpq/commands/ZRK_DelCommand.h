#pragma once
// Settings of a delete of files: inputs, empty directories, wiping, threads
// and the performance mode (medium: file delay 5, block delay 1; low: 50 and
// 20; else 0 and 0). Copies are deep.
#include "commands/WPQ_Command.h"

class ZRK_DelCommand : public WPQ_Command
{
  public:
    explicit ZRK_DelCommand(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_DelCommand(const ZRK_DelCommand& other) = default;
    ZRK_DelCommand& operator=(const ZRK_DelCommand& other) = default;
    ~ZRK_DelCommand() override = default;

    int GetDeleteEmptyDirs() const { return m_deleteEmptyDirs; }
    void SetDeleteEmptyDirs(int flag) { m_deleteEmptyDirs = flag; }
    int GetWipe() const { return m_wipe; }
    void SetWipe(int flag) { m_wipe = flag; }
    uint32_t GetWipeMode() const { return m_wipeMode; }
    void SetWipeMode(uint32_t mode) { m_wipeMode = mode; }

    int Serialize(ZRK_ConfigObj* object) override;
    int Deserialize(ZRK_ConfigObj* object) override;
    // Reads straight into this command; on 0 it is left part read (see
    // WPQ_Command::DeserializeStaged).
    int DeserializeNew(ZRK_ConfigObj* object);
    int ExportXml(pugi::xml_node& parent);
    int ImportXml(const pugi::xml_node& element);

  private:
    static const WPQ_FieldDesc* Fields(size_t* count);

    int m_deleteEmptyDirs = 0;
    int m_wipe = 0;
    uint32_t m_wipeMode = 0;
};
