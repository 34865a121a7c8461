#pragma once
// The classification commands of a user configuration in their display
// order. Each item carries a command, is named by the command's name and has
// an item id (also the command's id). The list owns the commands; copies are
// deep.
//
// The commands status id is a stamp of the list's state: every change made
// through the list's operations gives it a new value, so a client that saw
// one value knows whether it must fetch the list again. Changes made to a
// command object directly do not stamp the list; call Touch after them. A
// copy, made or assigned, keeps its source's stamp (it holds the same list).
#include "ZRK_List.h"
#include "commands/ZRK_ClsCommand.h"

#include <string_view>
#include <unordered_set>
#include <vector>

class ZRK_ClsCommandReader;
class ZRK_ClsCommandStream;

class ZRK_ClsCommandList : public ZRK_List<ZRK_ClsCommand*>
{
  public:
    explicit ZRK_ClsCommandList(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_ClsCommandList(const ZRK_ClsCommandList& other);
    ZRK_ClsCommandList& operator=(const ZRK_ClsCommandList& other);
    ~ZRK_ClsCommandList() override;

    int GetCommand(const char* name, ZRK_ClsCommand** command) const { return GetItem(name, command); }
    int GetCommand(uint32_t id, ZRK_ClsCommand** command) const { return GetItem(id, command); }
    int IsCommandExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }
    // The first command whose shortcut equals key exactly; an empty or null
    // key matches no command (commands without a shortcut have none).
    int GetCommandByKey(const char* key, ZRK_ClsCommand** command) const;
    uint32_t GetCommandsStatus() const { return m_commandsStatus; }
    void Touch() { ++m_commandsStatus; }

    // A new command with the defaults and that name; 0 (reported at level 4)
    // for an empty, too long or existing name.
    int AddCommand(const char* name, uint32_t* id);
    // Takes the command (named already) into the list; 0 (the caller keeps
    // it) for an empty or existing name.
    int AddCommand(ZRK_ClsCommand* command, uint32_t* id);
    int DeleteCommand(const char* name);
    int DeleteCommand(uint32_t id);
    // A deep copy of the command under newName, appended.
    int CopyCommand(const char* name, const char* newName);
    int RenameCommand(const char* name, const char* newName);
    int MoveCommandUp(const char* name);
    int MoveCommandDown(const char* name);
    int ClearAll();
    int SetContent(const ZRK_ClsCommandList* other);

    // One child "ClsCommand" per command, in order.
    int Serialize(ZRK_ConfigObj* object) const;
    int Serialize(ZRK_ConfigSink& sink) const;
    // Replaces the commands; on 0 the list is left as it was.
    int Deserialize(ZRK_ConfigObj* object);
    // The same from a node: objects, or a message's image read in place.
    int Deserialize(ZRK_ConfigNode object);
    // The same, taking the commands that stream read as object's image was
    // parsed (or reading them now, if it read none of object's).
    int Deserialize(ZRK_ConfigNode object, ZRK_ClsCommandStream& stream);
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    // The threads a list of that many commands is read or imaged on: one
    // for a short list, where a helper would cost more than it saves, and
    // never more than the cores this process may run on or the process's
    // helpers and the caller.
    static unsigned ThreadsFor(size_t commands);

  private:
    // Replaces the commands with those read; on 0 the list is left as it was.
    int TakeRead(ZRK_ClsCommandReader& reader);
    // Empties the list and gives its commands to the caller.
    std::vector<ZRK_ClsCommand*> Release();
    // Destroys the commands, on a few threads when they are many.
    static void DestroyCommands(const std::vector<ZRK_ClsCommand*>& commands);
    int Append(ZRK_ClsCommand* command, uint32_t id, uint32_t* newId);
    // taken, when given, holds the names in use in place of this list's
    // (a list being read keeps them there: one lookup a name, not a walk).
    int CheckNewName(const char* name, const char* operation,
                     const std::unordered_set<std::string_view>* taken = nullptr) const;

    WPQ_ConfigUser* m_userConfig;
    uint32_t m_commandsStatus;
};
