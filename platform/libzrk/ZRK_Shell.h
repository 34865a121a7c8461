#pragma once
// The desktop around the programs: opening a file or folder with the program
// the user's desktop associates with it, playing a notification sound, and
// the desktop shortcuts of profiles. Every program is started with an
// argument vector (never a shell), in a session of its own, with no standard
// input; the call does not wait for it to end.
//
// The programs: the opener is $VANDRA_OPENER when set, else "xdg-open"; the
// sound player is $VANDRA_SOUND_PLAYER when set, else the first of "pw-play",
// "paplay" and "aplay" found on PATH. Tests set both to recorders.
#include <cstdint>
#include <string>
#include <vector>

// Opens path (a file or folder) with its associated program; a non-null,
// non-empty directory becomes the program's working folder. 1 when the opener
// was started; 0 with a level-5 message when path is empty or the opener
// cannot be started.
int ZRK_ShellExecute(const char* path, const char* directory);
// "Open with": lets the user choose the program for path. Through the
// desktop portal's chooser (gdbus, OpenURI with ask) when a session bus is
// there, else like ZRK_ShellExecute. A test opener gets "--ask" before path.
int ZRK_ShellExecuteEx(const char* path, const char* directory);
// Plays the sound file on the desktop's sound server. 1 when the player was
// started; 0 when file is empty or no player can be started.
int ZRK_PlayNotificationSound(const char* file);

// Desktop shortcuts: "<desktop folder>/<name>.desktop" (XDG_DESKTOP_DIR).
// 1 when the shortcut of name exists.
int ZRK_IsDesktopShortcutExists(const char* name);
// Writes the shortcut of newName (Name=newName, Exec=program and the blank-
// separated words of arguments, each quoted as the Desktop Entry format
// asks), then removes the one of oldName. 1 on success; 0 when a name is not
// a valid file name (ZRK_ValidateFileName) or the file cannot be written.
int ZRK_RenameDesktopShortcut(const char* oldName, const char* newName, const char* program, const char* arguments);

// Starts argv[0] (searched on PATH) with argv in directory (null or empty:
// the current folder) and returns at once; the child is reaped in the
// background. 1 when it started; 0 with err.
int ZRK_StartDetached(const std::vector<std::string>& argv, const char* directory, uint32_t* err);
// The Exec value of a desktop entry for argv: each argument quoted and
// escaped so that a launcher passes it back unchanged ("%" doubled).
std::string ZRK_DesktopExecLine(const std::vector<std::string>& argv);
