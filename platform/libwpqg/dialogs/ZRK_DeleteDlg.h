#pragma once
// The confirmation of a delete of files, with its options edited in a
// ZRK_DelCommand the caller owns: accepting this dialog is the
// confirmation. As the option mask selects: removing the folders the delete
// leaves empty, wiping the contents first, the performance mode and threads.
//
// Option mask: 0x02 empty folders, 0x04 wiping, 0x08 performance, 0x10
// wiping and performance. The callers pass 14 (analysed folders) and 16
// (classified files).
//
// Built as (parent, configuration, user configuration, options or results,
// command, mask); nothing is owned. The status label is the caller's to set
// (the question). Cancel has the focus, so Return does not delete.
// UpdateCommand writes the choices into the command. GUI thread only.
#include "base/WPQ_PerformanceFields.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_DelCommand;
class ZRK_StatusLabel;

class ZRK_DeleteDlg : public QDialog
{
    Q_OBJECT

  public:
    enum : uint32_t { kEmptyFolders = 0x02, kWipe = 0x04, kPerformance = 0x08, kWipeAndPerformance = 0x10 };

    ZRK_DeleteDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                  ZRK_DelCommand* command, uint32_t mask);

    // Writes the choices into the command; 1.
    int UpdateCommand();
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  private:
    ZRK_DelCommand* m_command;
    ZRK_StatusLabel* m_status;
    QCheckBox* m_emptyFolders = nullptr;
    QCheckBox* m_wipe = nullptr;
    QComboBox* m_wipeMode = nullptr;
    WPQ_PerformanceFields m_speed;
};
