#pragma once
// One copy, move or delete that the user chose in a view (top files,
// analysed folders, results): the copy or delete manager is built on this
// stack over the command, started, and followed under the process dialog
// until the run has ended and the dialog is closed.
//
// A manager that cannot start is said to the user with its reason, never
// passed over. Afterwards removed (may be null) holds the full paths the
// run took from their place (WPQ_FileOpManager::GetRemovedPaths): the view
// drops exactly those; the process dialog has shown the failures.
//
// Everything given is borrowed. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

class QWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_MainWindow;
class ZRK_ConfigObj;
class ZRK_CopyCommand;
class ZRK_DelCommand;

namespace WPQ_FileOperation
{

// The delete dialog over command as the confirmation ("3 selected files will
// be deleted. Are you sure?", noun "file" or "item"); mask as ZRK_DeleteDlg
// takes it. 1, with the choices written into the command, when the user
// confirmed.
int ConfirmDelete(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results,
                  ZRK_DelCommand* command, uint32_t mask, const char* noun);
// The process dialog's title is title; keepOpen 1 keeps it on screen after a
// clean run (ZRK_ProcessDlg::keepOpen). 1 once the run has ended, 0 when the
// manager did not start.
int Copy(QWidget* parent, WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
         ZRK_ConfigObj* results, ZRK_CopyCommand* command, const char* title, int keepOpen,
         std::vector<std::string>* removed);
int Delete(QWidget* parent, WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
           ZRK_ConfigObj* results, ZRK_DelCommand* command, int keepOpen, std::vector<std::string>* removed);

} // namespace WPQ_FileOperation
