#pragma once
// The dialogs that widgets open. dialogs/ is built on widgets/ (its dialogs
// are made of status labels, tool buttons and the like), so a widget cannot
// include a dialog: it asks this table, which dialogs/WPQ_WidgetDialogsOfLibrary.cpp
// fills with the library's own dialogs when libwpqg is loaded. Tests may put
// their own answers in (Set returns the table it replaced).
//
// GUI thread only.
#include "ZRK_List.h"

#include <cstdint>
#include <functional>

class QWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ProgressObj;

struct WPQ_WidgetDialogs {
    // A path typed (or, with local 1, chosen on the desktop) for a folder
    // (directory 1) or a file, trimmed, into path (size bytes). false when
    // cancelled or when the path does not fit.
    std::function<bool(QWidget* parent, const char* title, int directory, int local, char* path, uint32_t size)>
        askPath;
    // Folders and files picked from the disks (value = input type, name =
    // path) appended to chosen. false when cancelled.
    std::function<bool(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title,
                       ZRK_List<uint32_t>* chosen)>
        chooseInputs;
    // Follows the progress of an object whose thread the caller started,
    // modally, until the thread ends or the user cancels (the object's status
    // then stays 11: the caller stops it).
    std::function<void(QWidget* parent, ZRK_ProgressObj* object)> followProgress;

    // The table in force.
    static const WPQ_WidgetDialogs& Get();
    static WPQ_WidgetDialogs Set(WPQ_WidgetDialogs table);
};
