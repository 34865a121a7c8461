/*
 * Keeps batch commands that can be found by name or by id, and saves and restores them as a whole.
 * The list holds raw pointers, so copying clones the commands, and deleting goes through
 * DeleteCommands or DeleteCommand. Names and ids are unique, and an item's name and id must match
 * those inside its command; the methods that load content from a configuration object therefore
 * put both back afterwards. Loading goes through a temporary first, so unreadable input changes
 * nothing.
 */
#include "jobs/ZRK_BatchCommandList.h"

#include "ZRK_OwnedValues.h"
#include "base/WPQ_ConfigWalk.h"

// The base starts empty and the assignment fills it with clones, so the two lists do not own the
// same commands.
ZRK_BatchCommandList::ZRK_BatchCommandList(const ZRK_BatchCommandList& other) : ZRK_List<ZRK_BatchCommand*>()
{
    *this = other;
}

ZRK_BatchCommandList& ZRK_BatchCommandList::operator=(const ZRK_BatchCommandList& other)
{
    if (this == &other) return *this;
    DeleteCommands();
    // Adopt is passed in so that the clones are filed under their own names and command ids.
    m_valid = ZRK_CopyValues(other, *this, [this](ZRK_BatchCommand* command) { return Adopt(command); }) ? 1 : 0;
    return *this;
}

ZRK_BatchCommandList::~ZRK_BatchCommandList()
{
    DeleteCommands();
}

void ZRK_BatchCommandList::DeleteCommands()
{
    ZRK_DeleteValues(*this);
}

// Takes ownership in either case: on failure the command is deleted, so the caller must not touch
// the pointer after a 0.
int ZRK_BatchCommandList::Adopt(ZRK_BatchCommand* command)
{
    if (AddItemToTail(command, command->GetCommandName(), command->GetCommandId())) return 1;
    delete command;
    return 0;
}

int ZRK_BatchCommandList::GetCommand(const char* name, ZRK_BatchCommand** command)
{
    return name ? GetItem(name, command) : 0;
}

int ZRK_BatchCommandList::GetCommand(uint32_t id, ZRK_BatchCommand** command)
{
    return GetItem(id, command);
}

int ZRK_BatchCommandList::IsCommandExists(const char* name)
{
    return name && GetListItem(name) ? 1 : 0;
}

int ZRK_BatchCommandList::AddCommand(const char* name, ZRK_BatchCommand** command)
{
    if (!name || !name[0] || IsCommandExists(name)) return 0;
    auto* created = new ZRK_BatchCommand();
    created->SetCommandName(name);
    // The command needs its id before it goes into the list, so the next id is read first and then
    // used for both.
    uint32_t id = GetNextItemId();
    created->SetCommandId(id);
    if (!AddItemToTail(created, created->GetCommandName(), &id)) {
        delete created;
        return 0;
    }
    if (command) *command = created;
    return 1;
}

int ZRK_BatchCommandList::AddCommand(const char* name, ZRK_ConfigObj* obj, ZRK_BatchCommand** command)
{
    if (!name || !name[0] || !obj || IsCommandExists(name)) return 0;
    // Read before anything is added, so that unreadable input leaves no empty command behind. obj
    // needs a CommandName of its own for this to succeed, although the name argument replaces it.
    ZRK_BatchCommand read;
    if (!read.Deserialize(obj)) return 0;
    ZRK_BatchCommand* added = nullptr;
    if (!AddCommand(name, &added)) return 0;
    uint32_t id = added->GetCommandId();
    *added = read;
    // The assignment above brought in the name and id saved in obj. The new item is at the tail
    // and still has the right name; the id was set aside before.
    added->SetCommandName(GetTail()->GetName());
    added->SetCommandId(id);
    if (command) *command = added;
    return 1;
}

int ZRK_BatchCommandList::SetCommand(const char* name, ZRK_ConfigObj* obj)
{
    ZRK_BatchCommand* command = nullptr;
    if (!obj || !GetCommand(name, &command)) return 0;
    ZRK_BatchCommand read;
    if (!read.Deserialize(obj)) return 0;
    uint32_t id = command->GetCommandId();
    // A copy is needed because GetCommandName points into the command, whose buffer the assignment
    // below overwrites.
    char keep[ZRK_NAME_SIZE];
    ZRK_SetText(keep, command->GetCommandName());
    *command = read;
    command->SetCommandId(id);
    command->SetCommandName(keep);
    return 1;
}

int ZRK_BatchCommandList::DeleteCommand(const char* name)
{
    Item* item = name ? GetListItem(name) : nullptr;
    if (!item) return 0;
    // The item holds just a pointer, so the command is deleted separately. The name is not read
    // after this, as it may point into the command itself.
    delete item->GetValue();
    return DeleteListItem(item);
}

int ZRK_BatchCommandList::ClearAll()
{
    DeleteCommands();
    return 1;
}

int ZRK_BatchCommandList::GetCommandsInfo(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        ZRK_BatchCommand* command = item->GetValue();
        ZRK_ConfigObj* info = obj->AddConfigObj("BatchCommand");
        if (!info || !info->AddField("CommandName", command->GetCommandName(), 0) ||
            !info->AddField("HostCount", command->GetHostList()->Count(), 0) ||
            !info->AddField("ShareCount", command->GetShareCount(), 0) ||
            !info->AddField("CommandCount", command->GetCommandList()->Count(), 0) ||
            !info->AddField("ProcessStatus", command->GetProcessStatus(), 0) ||
            !info->AddField("CommandId", command->GetCommandId(), 0))
            return 0;
    }
    return 1;
}

int ZRK_BatchCommandList::Serialize(ZRK_ConfigObj* obj)
{
    // Saves the counter as well, so that ids of commands deleted since are not given out again
    // after a reload.
    if (!obj || !obj->AddField("NextCommandId", GetNextItemId(), 0)) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("BatchCommand");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_BatchCommandList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ZRK_BatchCommandList read;
    uint32_t nextId = 0;
    int ok = WPQ_ForEachChildObj(obj, "BatchCommand", [&](ZRK_ConfigObj* child) {
        auto* command = new ZRK_BatchCommand();
        // A command without a usable id, or with a name or id already read, refuses the whole
        // input. It is deleted here because Adopt has not taken it yet.
        if (!command->Deserialize(child) || command->GetCommandId() == ZRK_NO_ID ||
            read.IsCommandExists(command->GetCommandName()) || read.GetListItem(command->GetCommandId())) {
            delete command;
            return 0;
        }
        if (command->GetCommandId() >= nextId) nextId = command->GetCommandId() + 1;
        return read.Adopt(command);
    });
    if (!ok) return 0;
    uint32_t saved = 0;
    // With commands 1 and 4 read, nextId is 5; a saved counter of 9 raises it to 9, while a
    // missing one or a saved 3 leaves 5.
    if (obj->GetField("NextCommandId", &saved) && saved > nextId) nextId = saved;
    DeleteCommands();
    // Moves the items over instead of cloning them. Each is detached from the temporary first, so
    // its destructor does not delete commands that now belong to this list.
    while (Item* item = read.GetHead()) {
        read.RemoveListItem(item);
        AppendListItem(item);
    }
    SetNextItemId(nextId);
    return 1;
}
