#pragma once
// The inputs of a command: the disks, folders, network shares and single
// files it works on, in a list with the buttons that add a folder, files,
// every local disk or a network share, and remove inputs. Each input is a
// path and a type (0 a folder, also a disk's mount point or a share; 1 a
// file); a path is kept once per type.
//
// FillWidget copies a command's input list in, UpdateInputs writes the list
// back; InputsChanged tells of every change. GUI thread only.
#include "ZRK_List.h"

#include <QWidget>

#include <cstdint>
#include <set>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class ZRK_InputsWidget : public QWidget
{
    Q_OBJECT

  public:
    ZRK_InputsWidget(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title);

    // Replaces the inputs with those of list (value = type, name = path); 1.
    int FillWidget(ZRK_List<uint32_t>* inputs);
    // Makes list hold the inputs shown, in their order; 0 when memory ran out.
    int UpdateInputs(ZRK_List<uint32_t>* inputs);
    // Counts the inputs: disks (mount points of local disks), folders,
    // network shares ("//host/share" or "smb://") and files; servers gets
    // one field per host of the shares. 1.
    int AnalyzeInputs(ZRK_ConfigObj* servers, uint32_t* disks, uint32_t* folders, uint32_t* shares, uint32_t* files);
    uint32_t GetInputCount() const;

    // Adds an input (a path as typed or chosen); 0 when it is empty, not
    // absolute, or already there.
    int AddInput(uint32_t type, const QString& path);
    int RemoveSelected();
    QTreeWidget* GetList() const { return m_list; }

  signals:
    void InputsChanged();

  private:
    void AddDirectory();
    void AddFiles();
    void AddShare();
    void AddDisks();
    void ShowMenu();
    QTreeWidgetItem* NewRow(uint32_t type, const QString& path, const std::set<std::string>& disks);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QTreeWidget* m_list;
    QToolButton* m_remove;
};
