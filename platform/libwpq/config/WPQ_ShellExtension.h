#pragma once
// The file managers' "Classify Files ..." entry on folders, per user: the
// Linux form of the desktop program's shell extension.
//
// Register writes, under $XDG_DATA_HOME (default ~/.local/share):
//   applications/vandra-<verb>.desktop   a desktop entry for folders
//                                        (inode/directory) with the action
//                                        <verb>; file managers list it in
//                                        "Open With" and their action menus;
//   kio/servicemenus/vandra-<verb>.desktop  the same action in the folder
//                                        context menu of KDE's file manager;
//   nautilus/scripts/<menu text>         a link to the helper for GNOME Files.
// Each runs the helper "<installation>/bin/vandra-classify" with the chosen
// folders as whole arguments. The helper writes them into a "ShellCommand"
// file (WPQ_WriteShellCommand) and starts the desktop program with
// "-shell <file>". Unregister removes the three entries (a link only when it
// points at a vandra-classify helper). Both return 1 on success, 0 with err.
#include "ZRK_List.h"

#include <cstdint>
#include <string>
#include <vector>

int WPQ_RegisterShellExtension(uint32_t productCode, const char* installDir, const char* menuText, const char* verb,
                               uint32_t* err);
int WPQ_UnregisterShellExtension(uint32_t productCode, uint32_t* err);

// Writes the configuration-object file that "-shell" reads: the object
// "ShellCommand" with the child "Inputs", whose children are named by the
// paths in order. Sealed with the system's file key. 1 on success, 0 with err.
int WPQ_WriteShellCommand(const std::vector<std::string>& paths, const char* file, uint32_t* err);
