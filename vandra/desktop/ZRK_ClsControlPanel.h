#pragma once
// The left-hand panel of the desktop window: the profiles (the
// classification commands of the user configuration), the inputs of the
// selected profile, and the status list of the run. Its slots add, edit,
// copy, rename, export, import, move, delete, select and run profiles
// (ZRK_ClsControlPanel.cpp) and add, edit and delete inputs
// (ZRK_ClsControlPanelInputs.cpp).
//
// The panel changes the user configuration in memory; the window saves it
// at shut-down. An import saves it at once. Before a slot changes a profile
// while a run goes on, the user is asked whether to stop the run
// (ZRK_ClsGui::ConfirmStopClassification).
//
// It borrows the configurations, the option object and the window. GUI
// thread only.
#include <QSplitter>

#include <cstdint>

class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QTreeWidgetItem;
class WPQ_Config;
class ZRK_ClsCommand;
class ZRK_ClsCommandsView;
class ZRK_ClsConfigUser;
class ZRK_ClsGui;
class ZRK_ClsInputsView;
class ZRK_ConfigObj;
class ZRK_EntryDlg;
class ZRK_NetEnumManager;
class ZRK_StatusList;
struct tagZRK_SCAN_TASK_EVENT;
template <class T> class ZRK_List;
template <class T> class ZRK_ListItem;

class ZRK_ClsControlPanel : public QSplitter
{
    Q_OBJECT

  public:
    // The icon of input rows at rest.
    static constexpr const char* kFolderIcon = "folder_16px.png";

    ZRK_ClsControlPanel(QWidget* parent, ZRK_ClsGui* mainWindow, WPQ_Config* productConfig,
                        ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options);

    // The first fill. 1.
    int FillPanel();
    // One row per profile in list order (the selection is lost, and the
    // window's title names no profile). 1.
    int UpdateCommandsView();
    // 1 and the profile of the current row when that row is also selected.
    int GetSelectedCommand(ZRK_ClsCommand** command);
    // Selects the profile of that id (none when no row has it) and, with
    // showInputs, shows its inputs with icon; the window's title names it. 1.
    int SelectCommand(uint32_t id, int showInputs, const char* icon);
    // The window's title: the program's name, and " - " and the selected
    // profile's when a profile is selected.
    void ShowTitle();
    int ProcessShortcut(QKeyEvent* event);
    int ShowCommandsMenu(QContextMenuEvent* event);
    int ShowInputsMenu(QContextMenuEvent* event);
    // The input rows of the selected profile, each with icon (a file's row
    // with the file icon). 0 (the tree empty) without a selected profile.
    int UpdateInputsView(const char* icon);
    int AddInputItem(const char* icon, ZRK_ListItem<uint32_t>* input);
    // The icon of the folder row whose path is the event's. 0 when none.
    int SetInputIcon(const tagZRK_SCAN_TASK_EVENT* event, const char* icon);
    // The shares of the hosts that the user chooses, appended to profile's
    // inputs; 1 when the user accepted a choice.
    int EnumNetworkShares(QWidget* parent, uint32_t mode, ZRK_List<uint32_t>* hosts, ZRK_ClsCommand* profile);
    // The six ways to add inputs, the first one with firstIcon.
    void AddInputEntries(QMenu* menu, const char* firstIcon);

    ZRK_ClsCommandsView* GetCommandsView() const { return m_commandsView; }
    ZRK_ClsInputsView* GetInputsView() const { return m_inputsView; }
    ZRK_StatusList* GetStatusList() const { return m_statusList; }

    // Appends every local disk (a block-device file system) that profile
    // does not hold yet as a folder input; 0 when the disks cannot be read.
    static int AddLocalDisks(ZRK_ClsCommand* profile);
    // Starts the enumeration queued in manager (mode, threads, status text)
    // and follows it in its progress dialog (showLog: with its log); 1 when
    // the user accepted its end (the window's network classification
    // follows its search here too). Failures are logged as "<where>: cannot
    // init net enum manager." and "<where>: cannot init <dialogName>.".
    int FollowEnumeration(QWidget* parent, ZRK_NetEnumManager* manager, uint32_t mode, uint32_t threads,
                          const char* text, int showLog, const char* where, const char* dialogName);

  public slots:
    void CommandClicked(QTreeWidgetItem* item, int column);
    void CommandSelected(QTreeWidgetItem* item, int column);
    void ExecuteCommand();
    void AddCommand();
    void EditCommand();
    void CopyCommand();
    void RenameCommand();
    void ExportCommand();
    void ImportCommand();
    void SetKeyboardShortcut();
    void MoveCommandUp();
    void MoveCommandDown();
    void DeleteCommand();
    void InputClicked(QTreeWidgetItem* item, int column);
    void AddInputDirectory();
    void AddMultipleDirectories();
    void AddAllHardDrives();
    void AddNetworkShares();
    void AddServers();
    void AddNetwork();
    void EditInput();
    void DeleteInput();
    void DeleteAllInputs();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int CreateCommandsView();
    int CreateInputsView();
    // The selected profile, or null after telling the user message.
    ZRK_ClsCommand* SelectedOrTell(const char* message);
    // Runs the name entry until a name passes the checks (1, name filled)
    // or the user cancels (0). add: the checks of a new profile; else of a
    // copy or rename of oldName.
    int EnterProfileName(ZRK_EntryDlg* dialog, int add, const char* oldName, char* name, uint32_t size);
    // The selected profile and the run check of the input slots.
    ZRK_ClsCommand* InputProfile();
    // The profile's inputs again, with the folder icon.
    void RefillInputs();
    // The selected profile one place up or down.
    void MoveCommand(bool up);

    WPQ_Config* m_productConfig;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    ZRK_ClsGui* m_mainWindow;
    ZRK_ClsCommandsView* m_commandsView = nullptr;
    ZRK_ClsInputsView* m_inputsView = nullptr;
    ZRK_StatusList* m_statusList = nullptr;
};
