/*
 * Keeps commands in display order, checks new names against those in use and owns the command
 * objects, which the base list holds as bare pointers. Commands enter through Append and leave
 * through Release or a delete, and changes advance the status stamp. Reading builds a second list
 * from a ZRK_ClsCommandReader and swaps it in once it is complete, so a refused image leaves the
 * present commands alone. Reading, writing and destroying take their thread count from ThreadsFor.
 */
#include "commands/ZRK_ClsCommandList.h"

#include "ZRK_ConfigTreeSink.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_HelperThreads.h"
#include "commands/ZRK_ClsCommandReader.h"
#include "commands/ZRK_ClsCommandStream.h"
#include "commands/ZRK_ClsCommandWriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

ZRK_ClsCommandList::ZRK_ClsCommandList(WPQ_ConfigUser* userConfig)
    : ZRK_List(1), m_userConfig(userConfig),
      // A stamp that differs from run to run, so a client never mistakes a
      // restarted server's list for the one it saw.
      m_commandsStatus(static_cast<uint32_t>(ZRK_GetAbsTime() / ZRK_TICKS_PER_SECOND))
{
}

ZRK_ClsCommandList::ZRK_ClsCommandList(const ZRK_ClsCommandList& other)
    : ZRK_List(1), m_userConfig(other.m_userConfig), m_commandsStatus(other.m_commandsStatus)
{
    // A constructor cannot return 0, so a failed copy is recorded in m_valid for the caller to
    // test.
    if (!SetContent(&other)) m_valid = 0;
    m_commandsStatus = other.m_commandsStatus; // each command copied in touched it
}

ZRK_ClsCommandList& ZRK_ClsCommandList::operator=(const ZRK_ClsCommandList& other)
{
    if (this != &other) {
        m_userConfig = other.m_userConfig;
        // On failure SetContent has already emptied the list, so the old commands are gone and the
        // list is marked invalid.
        if (!SetContent(&other)) m_valid = 0;
        m_commandsStatus = other.m_commandsStatus; // each command copied in touched it
    }
    return *this;
}

ZRK_ClsCommandList::~ZRK_ClsCommandList()
{
    // Release empties the list first, so the base destructor that runs afterwards finds no item
    // pointing at a destroyed command.
    DestroyCommands(Release());
}

int ZRK_ClsCommandList::GetCommandByKey(const char* key, ZRK_ClsCommand** command) const
{
    if (!key || !key[0] || !command) return 0;
    // A walk in display order, so the upper of two commands sharing a shortcut wins. When none
    // matches, the caller's pointer is not written.
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* c = item->GetValue();
        if (c && strcmp(c->GetShortcut(), key) == 0) {
            *command = c;
            return 1;
        }
    }
    return 0;
}

int ZRK_ClsCommandList::CheckNewName(const char* name, const char* operation,
                                     const std::unordered_set<std::string_view>* taken) const
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!name || !name[0]) {
        report(ZRK_LEVEL_WARNING, "ZRK_ClsCommandList::%s: empty command name", operation);
        return 0;
    }
    // The size counts the terminator, so the longest name accepted is one character shorter.
    if (strlen(name) >= ZRK_NAME_SIZE) {
        report(ZRK_LEVEL_WARNING, "ZRK_ClsCommandList::%s: command name too long", operation);
        return 0;
    }
    if (taken ? taken->count(name) != 0 : IsCommandExists(name)) {
        report(ZRK_LEVEL_WARNING, "ZRK_ClsCommandList::%s: command already exists - %s", operation, name);
        return 0;
    }
    return 1;
}

int ZRK_ClsCommandList::Append(ZRK_ClsCommand* command, uint32_t id, uint32_t* newId)
{
    // With ZRK_NO_ID the list picks the id and stores it in the local id, which the lines below
    // use in both cases. On 0 the command still belongs to the caller.
    int ok = id == ZRK_NO_ID ? AddItemToTail(command, command->GetName(), &id)
                             : AddItemToTail(command, command->GetName(), id);
    if (!ok) return 0;
    // Keeps automatic ids clear of given ones: adding id 7 while the next is 5 moves the next to
    // 8.
    if (id >= GetNextItemId()) SetNextItemId(id + 1);
    command->SetId(id);
    if (newId) *newId = id;
    Touch();
    return 1;
}

int ZRK_ClsCommandList::AddCommand(const char* name, uint32_t* id)
{
    if (!CheckNewName(name, "AddCommand")) return 0;
    auto* command = new (std::nothrow) ZRK_ClsCommand(m_userConfig);
    // Append comes last, so if any step fails the list does not hold the command and it can be
    // destroyed here.
    if (!ZRK_IsCreated(command) || !command->SetName(name) || !Append(command, ZRK_NO_ID, id)) {
        ZRK_Object::DestroyObject(command);
        return 0;
    }
    return 1;
}

int ZRK_ClsCommandList::AddCommand(ZRK_ClsCommand* command, uint32_t* id)
{
    if (!command || !CheckNewName(command->GetName(), "AddCommand")) return 0;
    return Append(command, ZRK_NO_ID, id);
}

int ZRK_ClsCommandList::DeleteCommand(const char* name)
{
    auto* item = GetListItem(name);
    if (!item) return 0;
    // The item holds a bare pointer, so deleting the item alone would leak the command; it has to
    // be fetched before the item goes.
    ZRK_Object::DestroyObject(item->GetValue());
    DeleteListItem(item);
    Touch();
    return 1;
}

int ZRK_ClsCommandList::DeleteCommand(uint32_t id)
{
    auto* item = GetListItem(id);
    if (!item) return 0;
    ZRK_Object::DestroyObject(item->GetValue());
    DeleteListItem(item);
    Touch();
    return 1;
}

int ZRK_ClsCommandList::CopyCommand(const char* name, const char* newName)
{
    ZRK_ClsCommand* source = nullptr;
    if (!GetCommand(name, &source) || !CheckNewName(newName, "CopyCommand")) return 0;
    ZRK_ClsCommand* copy = source->Clone();
    if (!copy || !copy->SetName(newName) || !Append(copy, ZRK_NO_ID, nullptr)) {
        ZRK_Object::DestroyObject(copy);
        return 0;
    }
    // The clone brought along the source's last task and report ids, which would tie the copy to
    // another command's run.
    copy->SetLastTaskId(0xFFFFFFFF);
    copy->SetLastReportId(0xFFFFFFFF);
    return 1;
}

int ZRK_ClsCommandList::RenameCommand(const char* name, const char* newName)
{
    auto* item = GetListItem(name);
    // A command's present name counts as taken, so renaming it to the same name is refused.
    if (!item || !CheckNewName(newName, "RenameCommand")) return 0;
    // The name is held twice, in the item for lookups and in the command itself, and both must
    // agree. The item goes first, as its failure leaves both unchanged.
    if (!item->SetName(newName)) return 0;
    item->GetValue()->SetName(newName);
    Touch();
    return 1;
}

int ZRK_ClsCommandList::MoveCommandUp(const char* name)
{
    // A move that did not happen leaves the stamp alone, so clients do not fetch an unchanged
    // list.
    if (!MoveItemUp(name)) return 0;
    Touch();
    return 1;
}

int ZRK_ClsCommandList::MoveCommandDown(const char* name)
{
    if (!MoveItemDown(name)) return 0;
    Touch();
    return 1;
}

int ZRK_ClsCommandList::ClearAll()
{
    DestroyCommands(Release());
    Touch();
    return 1;
}

int ZRK_ClsCommandList::SetContent(const ZRK_ClsCommandList* other)
{
    if (!other) return 0;
    if (other == this) return 1;
    // The old commands go before the copying starts, so unlike Deserialize a failure here leaves
    // the list empty.
    ClearAll();
    for (auto* item = other->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* copy = item->GetValue() ? item->GetValue()->Clone() : nullptr;
        if (!copy || !Append(copy, item->GetId(), nullptr)) {
            ZRK_Object::DestroyObject(copy);
            ClearAll();
            return 0;
        }
    }
    // The source's next id can lie beyond its highest command after deletions. With ids 1 and 2
    // left and 6 next, Append alone would bring a fresh list to 3 and hand out ids already used.
    SetNextItemId(other->GetNextItemId());
    return 1;
}

int ZRK_ClsCommandList::Serialize(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return Serialize(sink);
}

int ZRK_ClsCommandList::Serialize(ZRK_ConfigSink& sink) const
{
    std::vector<ZRK_ClsCommand*> commands;
    commands.reserve(Count());
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        // Tested before anything is written, so a list with an empty item leaves the sink
        // untouched.
        if (!item->GetValue()) return 0;
        commands.push_back(item->GetValue());
    }
    // Taken before the vector is moved into the writer below.
    const unsigned threads = ThreadsFor(commands.size());
    return ZRK_ClsCommandWriter(std::move(commands)).Write(sink, threads);
}

unsigned ZRK_ClsCommandList::ThreadsFor(size_t commands)
{
    // A thread takes at least this many commands (about 2 µs each to image
    // and 3 to read), well above what handing it a job costs.
    constexpr size_t kCommandsPerThread = 128;
    // Rounds down: 255 commands give 1 and stay on the caller, 256 give 2, and 1000 give 7, which
    // four cores then cut to 4.
    const size_t byWork = commands / kCommandsPerThread;
    // Most lists are short: they ask the system for no core count.
    if (byWork <= 1) return 1;
    // The caller works alongside the helpers, hence the one added to their number.
    const size_t most = std::min<size_t>(ZRK_GetCpuCount(), WPQ_HelperThreads::Shared().Most() + 1);
    return static_cast<unsigned>(std::max<size_t>(1, std::min(most, byWork)));
}

int ZRK_ClsCommandList::Deserialize(ZRK_ConfigObj* object)
{
    return object && Deserialize(ZRK_ConfigNode(object));
}

int ZRK_ClsCommandList::Deserialize(ZRK_ConfigNode object)
{
    if (!object) return 0;
    std::vector<ZRK_ConfigNode> nodes;
    nodes.reserve(object.ChildCount());
    // Children of another kind or name are passed over without an error.
    for (ZRK_ConfigNode child = object.FirstChild(); child; child = child.Next())
        if (child.IsObject() && child.HasName("ClsCommand")) nodes.push_back(child);
    ZRK_ClsCommandReader reader(m_userConfig, std::move(nodes));
    if (!reader.Read(ThreadsFor(reader.Count()))) return 0;
    return TakeRead(reader);
}

int ZRK_ClsCommandList::Deserialize(ZRK_ConfigNode object, ZRK_ClsCommandStream& stream)
{
    ZRK_ClsCommandReader* reader = stream.ReaderOf(object);
    if (!reader) return Deserialize(object);
    // The reader has to finish successfully before its commands may be taken.
    return reader->Finish() && TakeRead(*reader);
}

int ZRK_ClsCommandList::TakeRead(ZRK_ClsCommandReader& reader)
{
    // The names are checked in the list's order, as they were added one by one.
    ZRK_ClsCommandList read(m_userConfig);
    std::unordered_set<std::string_view> names;
    for (size_t i = 0; i < reader.Count(); ++i) {
        uint32_t id = ZRK_NO_ID;
        ZRK_ClsCommand* command = reader.Take(i, &id);
        // An id still at ZRK_NO_ID makes the list choose one. On a refusal the command in hand is
        // destroyed here, and those appended earlier go with the destructor of read.
        if (!read.CheckNewName(command->GetName(), "Deserialize", &names) || !read.Append(command, id, nullptr)) {
            ZRK_Object::DestroyObject(command);
            return 0;
        }
        // The set holds views of the names, not copies, so the commands must stay alive and keep
        // their names while it is in use.
        names.insert(command->GetName());
    }
    // The commands read are taken over, not copied again.
    const std::vector<ZRK_ClsCommand*> old = Release();
    // The old commands were released first, or their pointers would be lost here. Only the base
    // part is assigned, so the user configuration and stamp stay this list's own. The move must
    // leave read empty, since its destructor destroys whatever it still holds.
    ZRK_List::operator=(std::move(read));
    ++m_commandsStatus;
    DestroyCommands(old);
    return 1;
}

std::vector<ZRK_ClsCommand*> ZRK_ClsCommandList::Release()
{
    std::vector<ZRK_ClsCommand*> commands;
    commands.reserve(Count());
    for (auto* item = GetHead(); item; item = item->GetNext())
        commands.push_back(item->GetValue());
    // Drops the items but not the commands, which the caller must now destroy.
    Clear();
    return commands;
}

void ZRK_ClsCommandList::DestroyCommands(const std::vector<ZRK_ClsCommand*>& commands)
{
    // A command is many objects; a thousand take a few tenths of a
    // millisecond to free, which the helpers share.
    constexpr size_t kBlock = 16;
    // Threads claim blocks by advancing this counter, so no command is destroyed twice. With 300
    // commands the claims start at 0, 16 and so on to 288, whose block ends at 300; a claim of 304
    // ends the loop.
    std::atomic<size_t> next{0};
    auto destroy = [&] {
        for (size_t first; (first = next.fetch_add(kBlock)) < commands.size();)
            for (size_t i = first; i < std::min(first + kBlock, commands.size()); ++i)
                ZRK_Object::DestroyObject(commands[i]);
    };
    // A short list, which most are, is freed here: it asks the helpers for
    // nothing.
    const unsigned threads = ThreadsFor(commands.size());
    // The caller takes a share itself, so one helper fewer is requested. The lambda refers to
    // locals of this function, so Run must not return while a helper is still in it.
    if (threads == 1)
        destroy();
    else
        WPQ_HelperThreads::Shared().Run(threads - 1, destroy);
}
