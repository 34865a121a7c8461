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

    uint32_t GetFilesPerDir() const { return m_filesPerDir; }
    void SetFilesPerDir(uint32_t n) { m_filesPerDir = n; }

    ZRK_SizeActionList* GetActionList() { return &m_actions; }
    // The inputs (folders, value 0, or single files, value 1), the scanner
    // count (GetMaxScanThreads; 0: the scanner picks its count: one per
    // core, more while the disk keeps them waiting), the scan, report, save
    // and mail settings and the last run's figures are WPQ_Command's (the
    // performance mode's medium file delay is 1).

    using WPQ_Command::Serialize;
    int Serialize(ZRK_ConfigSink& sink) override;
    // All or nothing.
    int Deserialize(ZRK_ConfigObj* object) override;

  private:
    static const WPQ_FieldDesc* Fields(size_t* count);

    uint32_t m_filesPerDir = 0;
    ZRK_SizeActionList m_actions;
};
