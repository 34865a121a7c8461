/*
 * Owns the tasks of a batch run: each one sits in the list under its own batch task id and is
 * deleted when it leaves. New, copied and read tasks are handed to Adopt, which either links a
 * task or deletes it, so its callers never have to free one after a 0. DeleteTasks is the common
 * way to empty the list, used by assignment, ClearAll, Deserialize and the destructor.
 */
#include "jobs/ZRK_BatchTaskList.h"

#include "ZRK_OwnedValues.h"
#include "base/WPQ_ConfigWalk.h"

// Starts from an empty base list and lets the assignment fill it, so that no task pointer of other
// ends up in two owning lists.
ZRK_BatchTaskList::ZRK_BatchTaskList(const ZRK_BatchTaskList& other) : ZRK_List<ZRK_BatchTask*>()
{
    *this = other;
}

ZRK_BatchTaskList& ZRK_BatchTaskList::operator=(const ZRK_BatchTaskList& other)
{
    // Without this test DeleteTasks would free the very tasks that are about to be copied.
    if (this == &other) return *this;
    DeleteTasks();
    m_valid = ZRK_CopyValues(other, *this, [this](ZRK_BatchTask* task) { return Adopt(task); }) ? 1 : 0;
    return *this;
}

ZRK_BatchTaskList::~ZRK_BatchTaskList()
{
    DeleteTasks();
}

void ZRK_BatchTaskList::DeleteTasks()
{
    ZRK_DeleteValues(*this);
}

int ZRK_BatchTaskList::Adopt(ZRK_BatchTask* task)
{
    if (AddItemToTail(task, task->GetBatchTaskId())) return 1;
    delete task;
    return 0;
}

int ZRK_BatchTaskList::GetTask(uint32_t id, ZRK_BatchTask** task)
{
    return GetItem(id, task);
}

int ZRK_BatchTaskList::AddTask(uint32_t batchTaskId, uint32_t batchCommandId, uint32_t commandId,
                               const char* commandName, uint32_t hostId, const char* hostName, ZRK_BatchTask** task)
{
    if (GetListItem(batchTaskId)) return 0;
    auto* created = new ZRK_BatchTask();
    created->SetBatchTaskId(batchTaskId);
    created->SetBatchCommandId(batchCommandId);
    created->SetParentCommandId(commandId);
    created->SetParentCommandName(commandName);
    created->SetHostId(hostId);
    created->SetHostName(hostName);
    if (!Adopt(created)) return 0;
    if (task) *task = created;
    return 1;
}

int ZRK_BatchTaskList::AddTasksToTail(ZRK_List<ZRK_BatchTask*>* list)
{
    if (!list) return 0;
    // When an append fails, the tasks appended before it stay in the target list and still belong
    // to this one.
    for (Item* item = GetHead(); item; item = item->GetNext())
        if (!list->AddItemToTail(item->GetValue(), item->GetId())) return 0;
    return 1;
}

int ZRK_BatchTaskList::DeleteTask(uint32_t id)
{
    ZRK_BatchTask* task = nullptr;
    if (!DeleteItem(id, &task)) return 0;
    delete task;
    return 1;
}

int ZRK_BatchTaskList::ClearAll()
{
    DeleteTasks();
    return 1;
}

int ZRK_BatchTaskList::Serialize(ZRK_ConfigObj* obj, int withShares) const
{
    if (!obj) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("BatchTask");
        if (!child || !item->GetValue()->Serialize(child, withShares)) return 0;
    }
    return 1;
}

int ZRK_BatchTaskList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ZRK_BatchTaskList read;
    int ok = WPQ_ForEachChildObj(obj, "BatchTask", [&](ZRK_ConfigObj* child) {
        auto* task = new ZRK_BatchTask();
        if (!task->Deserialize(child) || read.GetListItem(task->GetBatchTaskId())) {
            delete task;
            return 0;
        }
        return read.Adopt(task);
    });
    if (!ok) return 0;
    DeleteTasks();
    // Moving the items leaves read empty, so its destructor has no task to delete. On the early
    // return above, that destructor frees the tasks read so far.
    while (Item* item = read.GetHead()) {
        read.RemoveListItem(item);
        AppendListItem(item);
    }
    return 1;
}
