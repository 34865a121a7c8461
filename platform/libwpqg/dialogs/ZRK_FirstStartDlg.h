#pragma once
// The first start of the desktop program: a welcome and the few scanning
// options worth choosing at once, each a check box over an advanced option
// of the user configuration.
//
// AddOption takes an advanced option's name or one of the choices the
// program offers by their text: "Process System Files" (files whose names
// begin with a dot: ScanHiddenFiles, shown as "Process Hidden Files (Names
// Beginning With a Dot)"), "Process Directory Links and Junctions"
// (FollowSymbolicLinks, shown as "Follow Symbolic Links to Folders") and
// "Show Directory and File Scanning Errors" (ShowScanErrors). UpdateConfig
// writes the boxes into the user configuration, whatever exec returned. GUI
// thread only.
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QVBoxLayout;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_FirstStartDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_FirstStartDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig);

    // Adds the check box of an option, ticked when the option is set. 0 for
    // an unknown name or one added already.
    int AddOption(const char* name);
    // Writes every box into its advanced option; 1.
    int UpdateConfig();

    std::vector<QCheckBox*> GetBoxes() const;

  private:
    WPQ_ConfigUser* m_userConfig;
    QVBoxLayout* m_options;
    std::vector<std::pair<std::string, QCheckBox*>> m_boxes;
};
