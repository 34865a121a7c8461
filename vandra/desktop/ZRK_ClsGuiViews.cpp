// The desktop window's frame: the tables of its menus, toolbar and keys
// (built, laid out and run by WPQ_MainWindow), the views and the status bar.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_KeyCommand.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"

#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_ClsControlPanel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace
{

using A = WPQ_Action;

using W = ZRK_ClsGui;

// Turns a pointer to a ZRK_ClsGui method into the slot type the tables hold; slots of the base
// WPQ_MainWindow go in without it. InitMenus and InitToolBar build the same value again to look an
// entry up.
constexpr WPQ_SlotPtr Do(void (W::*slot)())
{
    return WPQ_Slot(slot);
}

// The menus the tables open (FillPopupMenu).
enum Popup : int { kNoPopup, kWizard, kCharts, kTopFiles };

// A slot may stand in several tables: OpenReportDatabase is here, in kToolBar and in kKeys, so
// giving that command another slot means changing all three.
const WPQ_Action kFileMenu[] = {
    A::Entry("Load Vandra Report ...", "folder_16px.png", Do(&W::LoadResults)),
    A::Entry("Open Report Database ...", "database_16px.png", Do(&W::OpenReportDatabase)),
    A::Separator(),
    A::Entry("Backup Configuration ...", "save_16px.png", Do(&W::ExportConfiguration)),
    A::Entry("Restore Configuration ...", nullptr, Do(&W::ImportConfiguration)),
    A::Separator(),
    A::Entry("Exit", nullptr, Do(&W::Exit)),
};

// The entries from "Save" on act on the results shown (the results pane's).
const WPQ_Action kCommandMenu[] = {
    A::Entry("Start File Classification ...", "vandrag_16px.png", Do(&W::ClassifyFiles)),
    A::Entry("Pause File Classification ...", "pause_16px.png", Do(&W::PauseProcess)),
    A::Entry("Stop File Classification ...", "stop_16px.png", Do(&W::StopProcess)),
    A::Separator(),
    A::Entry("Classify Files in Local Disks ...", "server_16px.png", Do(&W::OpenFileNavigator)),
    A::Entry("Classify Files in Network Servers ...", "network_drive_16px.png", Do(&W::ClassifyNetwork)),
    A::Separator(),
    A::Entry("Save File Classification Report ...", "save_16px.png", Do(&W::SaveReport)),
    A::Entry("Search File Classification Results ...", "search_16px.png", Do(&W::SearchFiles)),
    A::Entry("Analyze File Classification Results ...", "analyze_16px.png", Do(&W::AnalyzeFiles)),
    A::Separator(),
    A::Popup("View Pie Charts", "chart_16px.png", kCharts),
    A::Popup("View Top Files", "reports_16px.png", kTopFiles),
    A::Separator(),
    A::Entry("Link Categories To ...", "hard_link_16px.png", Do(&W::LinkFiles)),
    A::Entry("Move and Link To ...", nullptr, Do(&W::MoveAndLinkFiles)),
    A::Separator(),
    A::Entry("Copy to Directory ...", "file_copy_16px.png", Do(&W::CopyFiles)),
    A::Entry("Move to Directory ...", "file_move_16px.png", Do(&W::MoveFiles)),
    A::Separator(),
    A::Entry("Compress Selected ...", "gzip_folder_16px.png", Do(&W::CompressFiles)),
    A::Separator(),
    A::Entry("Compress and Copy To ...", "gzip_copy_16px.png", Do(&W::CopyFilesGZip)),
    A::Entry("Compress and Move To ...", "gzip_move_16px.png", Do(&W::MoveFilesGZip)),
    A::Separator(),
    A::Entry("Delete Selected ...", "file_delete_16px.png", Do(&W::DeleteFiles)),
    A::Separator(),
    A::Entry("Go Up", "gau_16px.png", Do(&W::GoUp)),
};

const WPQ_Action kToolsMenu[] = {
    A::Entry("Switch Layout", "layouts_16px.png", &WPQ_MainWindow::SwitchLayout),
    A::Separator(),
    A::Entry("View Message Console ...", "error_log_16px.png", &WPQ_MainWindow::ViewMessageConsole),
    A::Entry("Connect Network Drive ...", "network_drive_16px.png", Do(&W::ConnectNetworkDrive)),
    A::Entry("Notification Sounds ...", "sound_16px.png", Do(&W::NotificationSounds)),
    A::Entry("Manage Plugins ...", "plugin_16px.png", Do(&W::ManagePlugins)),
    A::Separator(),
    A::Entry("Advanced Options ...", "options_16px.png", Do(&W::AdvancedOptions)),
};

// InitToolBar finds the Classify, Pause, Stop and Up buttons by their slots and the Wizard button
// by kWizard, so those five must stay in this table.
const WPQ_Action kToolBar[] = {
    A::Button("Classify", "Start File Classification", Do(&W::ClassifyFiles), "vandrag_32px.png", "vandrag_16px.png",
              56),
    A::Button("Pause", "Pause File Classification", Do(&W::PauseProcess), "pause_32px.png", "pause_16px.png", 56),
    A::Button("Stop", "Stop File Classification", Do(&W::StopProcess), "stop_32px.png", "stop_16px.png", 56),
    A::Separator(),
    A::PopupButton("Wizard", "File Classification Wizard", kWizard, "wizard_32px.png", "wizard_16px.png", 56),
    A::Separator(),
    A::Button("Computer", "Classify Files in Local Disks", Do(&W::OpenFileNavigator), "server_32px.png",
              "server_16px.png", 56),
    A::Button("Network", "Classify Files in Network Servers", Do(&W::ClassifyNetwork), "network_drive_32px.png",
              "network_drive_16px.png", 56),
    A::Separator(),
    A::Button("Up", "Go Up", Do(&W::GoUp), "up_32px.png", "gau_16px.png", 56),
    A::Separator(),
    A::Button("Save", "Save File Classification Report", Do(&W::SaveReport), "save_32px.png", "save_16px.png", 56),
    A::Button("Search", "Search Classification Results", Do(&W::SearchFiles), "search_32px.png", "search_16px.png", 56),
    A::Button("Analyze", "Analyze Classification Results", Do(&W::AnalyzeFiles), "analyze_32px.png", "analyze_16px.png",
              56),
    A::PopupButton("Charts", nullptr, kCharts, "chart_32px.png", "chart_16px.png", 56),
    A::PopupButton("Top Files", nullptr, kTopFiles, "reports_32px.png", "reports_16px.png", 56),
    A::Separator(),
    A::Button("Database", "Open Report Database", Do(&W::OpenReportDatabase), "database_32px.png", "database_16px.png",
              56),
    A::Separator(),
    A::Button("Help", "Online Help", &WPQ_MainWindow::OnlineHelp, "help_32px.png", "help_16px.png", 56),
};

// The key actions (ZRK_KeyAction) the window runs; any other of the user's
// keys is taken and runs nothing.
const WPQ_Action kKeys[] = {
    A::Key(ZRK_KEY_START, Do(&W::ClassifyFiles)),
    A::Key(ZRK_KEY_PAUSE, Do(&W::PauseProcess)),
    A::Key(ZRK_KEY_CONTINUE, Do(&W::ContinueProcess)),
    A::Key(ZRK_KEY_STOP, Do(&W::StopProcess)),
    A::Key(ZRK_KEY_SAVE, Do(&W::SaveReport)),
    A::Key(ZRK_KEY_LOAD, Do(&W::LoadResults)),
    A::Key(ZRK_KEY_DATABASE, Do(&W::OpenReportDatabase)),
    A::Key(ZRK_KEY_NETWORK, Do(&W::ClassifyNetwork)),
    A::Key(ZRK_KEY_OPTIONS, Do(&W::AdvancedOptions)),
    A::Key(ZRK_KEY_CONSOLE, &WPQ_MainWindow::ViewMessageConsole),
    A::Key(ZRK_KEY_ERRORS, Do(&W::ViewProcessErrors)),
    A::Key(ZRK_KEY_LAYOUT, &WPQ_MainWindow::SwitchLayout),
    A::Key(ZRK_KEY_HELP, &WPQ_MainWindow::OnlineHelp),
    A::Key(ZRK_KEY_EXIT, Do(&W::Exit)),
};

// Shared by StatusLabel and FigureLabel so that their texts line up. InitStatusBar reads the
// indent back for the width of the state text, so a change here carries over.
void StyleStatusLabel(QLabel* label)
{
    label->setFixedHeight(18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(6);
}

QLabel* StatusLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    StyleStatusLabel(label);
    return label;
}

// A figure of the status bar ("Space: 1.2 GB"): 140 pixels wide where the
// bar has room, down to its text where it has not, so that on a narrow
// window (a small screen at twice the scale) the message beside it keeps
// its whole sentence.
class FigureLabel : public QLabel
{
  public:
    FigureLabel(const char* text, QWidget* parent) : QLabel(QString::fromUtf8(text), parent) { StyleStatusLabel(this); }
    // Takes the larger of the text's own width and 140: a text that needs 90 pixels asks for 140,
    // one that needs 180 asks for 180. The minimum size hint is not overridden, which lets the bar
    // squeeze the label down to its text.
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo(QSize(kWidth, 0)); }

  private:
    static constexpr int kWidth = 140;
};

} // namespace

// Call it once for each menu: the connection is added on every call, so a second one on the same
// menu would run a chosen chart twice.
int ZRK_ClsGui::BuildChartsMenu(QMenu* menu)
{
    // The entries are the results pane's; the chosen one goes to the pane
    // that shows the results then.
    m_resultsPane->BuildChartsMenu(menu);
    // m_resultsPane is read when an entry is chosen, not when the menu is built, so the pane may
    // be replaced in between. A choice is dropped when ConfirmResults answers 0.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (ConfirmResults()) m_resultsPane->ChartsMenuTriggered(action);
    });
    return 1;
}

// Works as BuildChartsMenu does, with the same rule of one call for each menu.
int ZRK_ClsGui::BuildTopFilesMenu(QMenu* menu)
{
    m_resultsPane->BuildTopFilesMenu(menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (ConfirmResults()) m_resultsPane->TopFilesMenuTriggered(action);
    });
    return 1;
}

int ZRK_ClsGui::InitViews()
{
    // The results pane first: the menus take their charts and top-files
    // entries from it.
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(3);
    setCentralWidget(m_mainSplitter);
    // A splitter takes in its child widgets in the order they are made, so making the panel before
    // the results pane puts it on the left.
    m_controlPanel = new ZRK_ClsControlPanel(m_mainSplitter, this, &productConfig, &userConfig, &commandLine);
    m_controlPanel->setObjectName("controlPanel");
    CreateResultsPane(0);
    // The two numbers act as proportions when the splitter is not about 870 pixels wide: at 1740
    // the panel gets about 80 and the pane about 1660, unless a side's minimum width asks for
    // more.
    m_mainSplitter->setSizes({40, 830});
    InitMenus();
    InitToolBar();
    InitStatusBar();
    ShowResultsStatus();
    // Last, when the views exist: the results tree has the keyboard from the start, and it hands
    // its keys to the window's shortcuts.
    m_resultsView->setFocus();
    return 1;
}

int ZRK_ClsGui::InitMenus()
{
    SetKeyActions(kKeys);
    AddMenu("File", kFileMenu);
    AddMenu("Command", kCommandMenu);
    // The lookups go by slot and so come after the Command menu, which holds these four entries,
    // has been added. The pointers are used at once below, so none of the four may be dropped from
    // kCommandMenu.
    m_classifyAction = MenuActionOf(Do(&W::ClassifyFiles));
    m_pauseAction = MenuActionOf(Do(&W::PauseProcess));
    m_stopAction = MenuActionOf(Do(&W::StopProcess));
    m_upAction = MenuActionOf(Do(&W::GoUp));
    // There is no run yet to pause or stop. InitToolBar sets the toolbar's buttons the same way,
    // so a change of the starting state has to be made in both places.
    m_pauseAction->setEnabled(false);
    m_stopAction->setEnabled(false);
    m_upAction->setEnabled(false);
    AddMenu("Tools", kToolsMenu);
    AddHelpMenu();
    return 1;
}

// Takes the popup numbers that kCommandMenu and kToolBar carry; 0 for kNoPopup or an unknown
// number, with the menu left as it was. The switch has no default, so a compiler can warn when a
// new Popup value has no case.
int ZRK_ClsGui::FillPopupMenu(int popup, QMenu* menu)
{
    switch (Popup(popup)) {
    case kNoPopup: return 0;
    case kWizard: return BuildWizardMenu(menu);
    case kCharts: return BuildChartsMenu(menu);
    case kTopFiles: return BuildTopFilesMenu(menu);
    }
    return 0;
}

int ZRK_ClsGui::InitToolBar()
{
    // The class name is needed: this method hides the base's method of the same name, so an
    // unqualified call would not find the one that takes a table.
    WPQ_MainWindow::InitToolBar(kToolBar);
    m_classifyButton = ToolButtonOf(Do(&W::ClassifyFiles));
    m_pauseButton = ToolButtonOf(Do(&W::PauseProcess));
    m_stopButton = ToolButtonOf(Do(&W::StopProcess));
    m_upButton = ToolButtonOf(Do(&W::GoUp));
    // The wizard button opens a menu and has no slot to be found by, so its popup number serves
    // instead.
    m_wizardButton = PopupButtonOf(kWizard);
    // A button follows its action's state.
    m_pauseButton->defaultAction()->setEnabled(false);
    m_stopButton->defaultAction()->setEnabled(false);
    m_upButton->defaultAction()->setEnabled(false);
    // The option only hides the finished bar. It is built in either case, so the button lookups
    // above work even when the user has it switched off.
    GetToolBar()->setVisible(userConfig.GetAdvancedOptionOrDefault("Show Main Toolbar") != 0);
    return 1;
}

// Widgets are added from left to right: icon, state, space, files, message. The bar is their
// parent, so Qt deletes them with it.
int ZRK_ClsGui::InitStatusBar()
{
    QStatusBar* bar = statusBar();
    m_statusIcon = new ZRK_StatusIcon(bar, 18, 2);
    m_statusIcon->setObjectName("statusIcon");
    m_statusIcon->SetActive(0);
    m_statusIcon->SetStatus(3);
    bar->addWidget(m_statusIcon);
    m_statusText = StatusLabel(bar, "Idle");
    m_statusText->setObjectName("statusText");
    // Room for the longest state and the errors button beside it (not the
    // design's 208 pixels: the window's header says why).
    m_statusText->setFixedWidth(m_statusText->fontMetrics().horizontalAdvance("Completed With Errors") +
                                m_statusText->indent() + 2 * 4 + 17);
    // A layout inside the label: the stretch pushes the button to the right end while the label
    // goes on painting its own text at the left. The button's 16 pixels and the right margin of 1
    // make up the 17 in the width set above.
    auto* inside = new QHBoxLayout(m_statusText);
    inside->setContentsMargins(0, 0, 1, 0);
    inside->addStretch();
    m_errorsButton = new QToolButton(m_statusText);
    m_errorsButton->setObjectName("processErrorsButton");
    m_errorsButton->setStyleSheet("QToolButton { border: none; background: transparent; }"
                                  "QToolButton:hover { border: 1px solid #c0c8d0; border-radius: 2px; }");
    m_errorsButton->setFixedSize(16, 16);
    m_errorsButton->setIcon(WPQ_Style::Icon("process_errors_14px.png"));
    m_errorsButton->setIconSize(QSize(14, 14));
    m_errorsButton->setAutoRaise(true);
    m_errorsButton->setToolTip("View Process Errors");
    connect(m_errorsButton, &QToolButton::clicked, this, &ZRK_ClsGui::ViewProcessErrors);
    // The fixed width already counts the button in, so showing it later moves nothing else in the
    // bar.
    m_errorsButton->hide();
    inside->addWidget(m_errorsButton, 0, Qt::AlignVCenter);
    bar->addWidget(m_statusText);
    m_spaceLabel = new FigureLabel("Space:", bar);
    m_spaceLabel->setObjectName("spaceLabel");
    bar->addWidget(m_spaceLabel);
    m_filesLabel = new FigureLabel("Files:", bar);
    m_filesLabel->setObjectName("filesLabel");
    bar->addWidget(m_filesLabel);
    m_messageLabel = StatusLabel(bar, "Press the 'Classify' button to start file classification");
    m_messageLabel->setObjectName("messageLabel");
    // Stretch 1, where the others have 0: the message takes the width the other widgets leave
    // over.
    bar->addWidget(m_messageLabel, 1);
    return 1;
}

// Does nothing while there is no results pane. The pane gets the results tree's width less 382
// pixels: a tree 1000 wide gives 618, one narrower than 382 a negative number.
int ZRK_ClsGui::AdjustColumns()
{
    // Both trees share the results tree's width; the pane keeps every
    // header's text whole where the window is narrow.
    if (m_resultsPane) m_resultsPane->FitColumns(m_resultsView->width() - 382);
    return 1;
}
