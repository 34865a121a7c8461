#pragma once
// The tasks of one batch run, each item carrying its batch task id as item id.
//
// Ownership: the list owns its tasks and deletes them with their items. Copies
// are deep. Lists that the task manager keeps of these tasks (AddTasksToTail)
// only refer to them: they must drop the tasks before this list deletes them.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "jobs/ZRK_BatchTask.h"

#include <cstdint>

class ZRK_BatchTaskList : public ZRK_List<ZRK_BatchTask*>
{
  public:
    ZRK_BatchTaskList() = default;
    ZRK_BatchTaskList(const ZRK_BatchTaskList& other);
    ZRK_BatchTaskList& operator=(const ZRK_BatchTaskList& other);
    ~ZRK_BatchTaskList() override;

    int GetTask(uint32_t id, ZRK_BatchTask** task);

    // Appends a pending task with these ids and names; the new task goes to
    // task (may be null). 0 when the batch task id is already in the list.
    int AddTask(uint32_t batchTaskId, uint32_t batchCommandId, uint32_t commandId, const char* commandName,
                uint32_t hostId, const char* hostName, ZRK_BatchTask** task);
    // Appends every task of this list, by reference, to another list.
    int AddTasksToTail(ZRK_List<ZRK_BatchTask*>* list);
    // Deletes the task of that id; 0 when there is none.
    int DeleteTask(uint32_t id);
    int ClearAll();

    // withShares as for ZRK_BatchTask::Serialize.
    int Serialize(ZRK_ConfigObj* obj, int withShares) const;
    // All or nothing: on 0 the list keeps its tasks.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void DeleteTasks();
    int Adopt(ZRK_BatchTask* task);
};
