#pragma once
// The server's batch commands: each item named by its command's name and
// carrying the batch command id as item id.
//
// Ownership: the list owns its commands. Copies are deep. Not thread-safe.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "jobs/ZRK_BatchCommand.h"

#include <cstdint>

class ZRK_BatchCommandList : public ZRK_List<ZRK_BatchCommand*>
{
  public:
    ZRK_BatchCommandList() = default;
    ZRK_BatchCommandList(const ZRK_BatchCommandList& other);
    ZRK_BatchCommandList& operator=(const ZRK_BatchCommandList& other);
    ~ZRK_BatchCommandList() override;

    int GetCommand(const char* name, ZRK_BatchCommand** command);
    int GetCommand(uint32_t id, ZRK_BatchCommand** command);
    int IsCommandExists(const char* name);

    // Adds an empty batch command of that name with the next id. 0 for a null
    // or empty name and for a name already in the list.
    int AddCommand(const char* name, ZRK_BatchCommand** command);
    // Adds a batch command read from obj under that name with the next id;
    // nothing is added when obj cannot be read.
    int AddCommand(const char* name, ZRK_ConfigObj* obj, ZRK_BatchCommand** command);
    // Replaces the named command's content with obj, keeping its name and id;
    // on 0 the command is unchanged.
    int SetCommand(const char* name, ZRK_ConfigObj* obj);
    int DeleteCommand(const char* name);
    int ClearAll();

    // A summary with one child "BatchCommand" per command: CommandName,
    // HostCount, ShareCount, CommandCount, ProcessStatus and CommandId.
    int GetCommandsInfo(ZRK_ConfigObj* obj);
    int Serialize(ZRK_ConfigObj* obj);
    // All or nothing: on 0 the list keeps its commands.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void DeleteCommands();
    int Adopt(ZRK_BatchCommand* command);
};
