#pragma once
// The file system of the connected server as the server sees it: first its
// disks (the mounts of its volume list, with icons by volume kind: fixed,
// removable, remote, optical), then directory by directory. The selected
// disks, folders or files can be classified on the server (a new command
// over them, ZRK_ClnActions::DoClassifyFiles); network drives of the server
// can be connected (when the window has that action) and disconnected.
//
// Two states: the disk view (empty location, header mode 0) and the
// directory view (a location, header mode 1). A listing that fails leaves
// the view, the location and the rows as they were.
//
// Use: construct on the caller's stack, FillDialog, exec, destroy. Requests
// go through the session's connection (ZRK_ClnSession::ServerRequest), never a
// pointer of its own; the window's own copies of the server's configurations
// serve the classification (the arguments are not used). Paths are the
// server's: they are joined and normalised as text, never against this
// machine's file system. GUI thread only.
#include "ZRK_String.h"
#include "volumes/ZRK_DiskVolumeList.h"

#include <QDialog>

#include <cstdint>

class QContextMenuEvent;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsServerDirView;
class ZRK_Directory;
class ZRK_StatusLabel;
class ZRK_ClnSession;

class ZRK_ClsServerDlg : public QDialog
{
    Q_OBJECT

  public:
    // Item data (role 32) of the rows of a directory: what their kind as an
    // input of a command is.
    static constexpr uint32_t kDirectoryRow = 0;
    static constexpr uint32_t kFileRow = 1;

    ZRK_ClsServerDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config* config, ZRK_ClsConfigUser* userConfig);

    // The server's host name in the title and its disks. 1 when the server
    // info arrived; the dialog may be run either way.
    int FillDialog();

    // Columns of mode 0 (disks) or 1 (directory). 1.
    int InitHeader(uint32_t viewMode);
    // The disks of the server. 1, or 0 when they could not be had (empty).
    int UpdateRootView();
    // The rows of a directory listing. 1.
    int UpdateDirView(ZRK_Directory* directory);
    // Lists path on the server and shows it. 1, or 0 after the warning (the
    // view unchanged).
    int OpenDirectory(const char* path);
    // The status sentence of the disks (volumes) or of a directory. 1.
    int UpdateStatusLine(ZRK_DiskVolumeList* volumes, ZRK_Directory* directory);
    int CreateDirView();
    int ShowContextMenu(QContextMenuEvent* event);
    // 1 when path is a disk of the server: "/" or the path of a volume.
    int IsServerDiskRoot(const char* path) const;

    ZRK_ClsServerDirView* GetTree() const { return m_tree; }
    QLineEdit* GetLocationEdit() const { return m_locationEdit; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_statusLabel; }
    const char* GetLocation() const { return m_location; }
    QToolButton* GetButton(const QString& text) const;

  public slots:
    void ClassifyFiles();
    void ItemClicked(QTreeWidgetItem* item, int column);
    void SetLocation();
    void GoHome();
    void GoUp();
    void ConnectNetworkShare();
    void DisconnectNetworkShare();
    void Refresh();

  private:
    // The current row when it is selected, else null.
    QTreeWidgetItem* SelectedCurrentRow() const;
    // Makes the name column at least width wide, and wide enough for its texts.
    void WidenNameColumn(int width);
    // A server path in its normal form (text only); 0 when it does not fit.
    static int NormalServerPath(const char* path, char* out, uint32_t size);

    ZRK_StatusLabel* m_statusLabel;
    ZRK_ClsServerDirView* m_tree;
    QLineEdit* m_locationEdit;
    char m_location[ZRK_PATH_SIZE] = "";
    char m_serverHostName[ZRK_NAME_SIZE] = "";
    QToolButton* m_classify;
    QToolButton* m_home;
    QToolButton* m_up;
    QToolButton* m_refresh;
    QToolButton* m_connect;
    QToolButton* m_disconnect;
    QToolButton* m_close;
    ZRK_ClnSession* m_session;
    ZRK_DiskVolumeList m_volumes;
};
