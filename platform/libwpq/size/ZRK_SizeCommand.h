#pragma once
// Settings of one disk-space analysis: the inputs (folders, value 0, or
// single files, value 1, named by path), the scanner, the order of each
// directory's entries, the performance mode, the report options and the
// threshold actions.
//
// Copies are deep (inputs, actions and the e-mail options are copied). Text
// setters refuse (0, field unchanged) a text that does not fit its buffer.
// The serialised form: the base fields of WPQ_Command, one field per member
// named after its accessor, and the children "Inputs", "SendReportOptions"
// and "SizeActions".
#include "ZRK_String.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_EmailOptions.h"
#include "size/ZRK_SizeActionList.h"

class ZRK_SizeCommand : public WPQ_Command
{
  public:
    explicit ZRK_SizeCommand(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_SizeCommand(const ZRK_SizeCommand& other) = default;
    ZRK_SizeCommand& operator=(const ZRK_SizeCommand& other) = default;
    ~ZRK_SizeCommand() override = default;

    // 0: the scanner picks its thread count (one per core, more while the
    // disk keeps them waiting).
    uint32_t GetMaxScanThreads() const { return m_maxScanThreads; }
    void SetMaxScanThreads(uint32_t n) { m_maxScanThreads = n; }
    uint32_t GetFilesPerDir() const { return m_filesPerDir; }
    void SetFilesPerDir(uint32_t n) { m_filesPerDir = n; }

    // Inputs: value WPQ_INPUT_DIRECTORY (0) or WPQ_INPUT_FILE (1), name = path.
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    int AddInput(uint32_t type, const char* path) { return WPQ_Command::AddInput(&m_inputs, type, path); }
    int AddInputDir(const char* path) { return AddInput(WPQ_INPUT_DIRECTORY, path); }
    ZRK_SizeActionList* GetActionList() { return &m_actions; }
    // The scan, report, save and mail settings and the last run's figures
    // are WPQ_Command's (the performance mode's medium file delay is 1).

    int Serialize(ZRK_ConfigObj* object) override;
    // All or nothing.
    int Deserialize(ZRK_ConfigObj* object) override;

  private:
    static const WPQ_FieldDesc* Fields(size_t* count);

    uint32_t m_maxScanThreads = 0;
    uint32_t m_filesPerDir = 0;
    ZRK_List<uint32_t> m_inputs;
    ZRK_SizeActionList m_actions;
};
