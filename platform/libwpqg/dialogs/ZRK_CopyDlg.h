#pragma once
// The options of a copy, move or link of files, edited in a ZRK_CopyCommand
// the caller owns: the destination folder and, as the option mask selects,
// what happens to existing names, which metadata go along, verification and
// the performance mode with the number of worker threads. The metadata
// choices are every copy flag a profile's action carries (permissions,
// times, owner, access control lists, extended attributes); the flags the
// dialog does not show (a compressed copy) stay as the command has them.
//
// Option mask: 0x02 existing names, 0x04 metadata, 0x08 verification, 0x10
// metadata and verification, 0x20 performance. The callers pass 14 (copy
// and move of analysed folders), 0x20 (link) and 0x30 (copy and move of
// classified files).
//
// Built as (parent, configuration, user configuration, options or results,
// command, title, mask); nothing is owned. The status label is the caller's
// to set. OK is refused (with a message) until the destination is a full
// path that is a folder or can be made one: a missing folder is made by the
// run, as a profile's action makes its own (WPQ_FileAction, ZRK_CopyManager).
// UpdateCommand then writes the choices into the command.
// GUI thread only.
#include "base/WPQ_PerformanceFields.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_PathEdit;
class ZRK_ConfigObj;
class ZRK_CopyCommand;
class ZRK_StatusLabel;

class ZRK_CopyDlg : public QDialog
{
    Q_OBJECT

  public:
    enum : uint32_t {
        kExisting = 0x02,
        kMetadata = 0x04,
        kVerify = 0x08,
        kMetadataAndVerify = 0x10,
        kPerformance = 0x20,
    };

    ZRK_CopyDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                ZRK_CopyCommand* command, const char* title, uint32_t mask);

    // Writes the choices into the command. 0 when the destination does not
    // fit its buffer (the command is then unchanged).
    int UpdateCommand();
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }
    WPQ_PathEdit* GetDestination() const { return m_destination; }

    void accept() override;

  private:
    void FillDialog();

    ZRK_CopyCommand* m_command;
    uint32_t m_mask;
    ZRK_StatusLabel* m_status;
    WPQ_PathEdit* m_destination;
    QComboBox* m_existing = nullptr;
    QCheckBox* m_attributes = nullptr;
    QCheckBox* m_owner = nullptr;
    QCheckBox* m_times = nullptr;
    QCheckBox* m_acl = nullptr;
    QCheckBox* m_xattrs = nullptr;
    QCheckBox* m_verify = nullptr;
    WPQ_PerformanceFields m_speed;
};
