#pragma once
// The "Actions" page of the options dialog: what a classification command
// does with the classified files (only show the results; build a hierarchy
// of links; copy or move the hierarchy, plain or compressed; move the files
// and link the originals; run a program for each file) and, for copies and
// moves, which properties the copies keep. The only page that can refuse:
// every mode but "Display File Classification Results" needs a destination
// folder or a program. The program chooser shows the files with an execute
// bit.
//
// Deviation from the design, where it was wrong: the destination or program
// field takes what the command's 4096-byte action value holds (4095 bytes
// of UTF-8, the longest path the system takes), refusing more as it is
// typed, where the design takes 260 characters (the longest path of another
// system): a Linux folder or program may lie deeper than that. GUI thread
// only.
#include "options/ZRK_ClsCommandTab.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_ClsCommandTabA : public ZRK_ClsCommandTab
{
    Q_OBJECT

  public:
    ZRK_ClsCommandTabA(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig);

    int Validate() override;
    int FillTab(ZRK_ClsCommand* command) override;
    // Writes the mode, the value and the copy flags (for every mode: the
    // compressed bit follows the mode, bits no row stands for are cleared).
    int UpdateCommand(ZRK_ClsCommand* command) override;

    QComboBox* GetModeList() const { return m_mode; }
    QLineEdit* GetValueField() const { return m_value; }
    QToolButton* GetBrowseButton() const { return m_browse; }
    QTreeWidget* GetFlagList() const { return m_flags; }
    // The current action kind: the current mode's code, 0 when none is shown.
    uint32_t GetCurrentKind() const;
    uint32_t GetCopyFlags() const;

  protected slots:
    void ProcessModeChanged(int);
    void BrowseActionValue();
    void FlagClicked(QTreeWidgetItem*, int);

  protected:
    int SelectDestinationDir();
    int SelectCommandFile();
    void AddFlagItem(const char* text, uint32_t flag, uint32_t flags);
    void FillCopyFlags(uint32_t flags);

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QComboBox* m_mode;
    QLineEdit* m_value;
    QToolButton* m_browse;
    QTreeWidget* m_flags;
    ZRK_ClsCommand* m_command = nullptr;
};
