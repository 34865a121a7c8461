#pragma once
// The "Advanced" page of the options dialog: the performance settings of a
// classification command (processing and scanning threads, scanning mode,
// performance mode) and what happens with the report after a run (saved in
// a format to a destination, sent by mail in a format to an address with
// the mail's options).
//
// Scanning threads 0 mean that the engine chooses: the field shows
// "Automatic" for 0. A format the lists do not offer shows no format and is
// written as 0 (HTML report). The mail options are edited on the page's own
// copy and reach the command only through UpdateCommand. The address takes
// at most 130 characters (and what its 260-byte record holds).
//
// Deviation from the design, where it was wrong: the destination takes what
// its 4096-byte record holds (4095 bytes of UTF-8, the longest path the
// system takes), refusing more as it is typed, where the design takes 2048
// characters and cuts the text to fit: a Linux path may be longer than 2048
// characters, and a cut path names another file. GUI thread only.
#include "commands/ZRK_EmailOptions.h"
#include "options/ZRK_ClsCommandTab.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QToolButton;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_ClsCommandTabP : public ZRK_ClsCommandTab
{
    Q_OBJECT

  public:
    ZRK_ClsCommandTabP(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig);

    int FillTab(ZRK_ClsCommand* command) override;
    int UpdateCommand(ZRK_ClsCommand* command) override;

    QSpinBox* GetThreadsField() const { return m_threads; }
    QSpinBox* GetScanThreadsField() const { return m_scanThreads; }
    QComboBox* GetScanModeList() const { return m_scanMode; }
    QComboBox* GetPerformanceList() const { return m_performance; }
    QCheckBox* GetSaveBox() const { return m_save; }
    QComboBox* GetSaveFormatList() const { return m_saveFormat; }
    QLineEdit* GetDestinationField() const { return m_destination; }
    QToolButton* GetBrowseButton() const { return m_browse; }
    QCheckBox* GetSendBox() const { return m_send; }
    QComboBox* GetSendFormatList() const { return m_sendFormat; }
    QLineEdit* GetAddressField() const { return m_address; }
    QToolButton* GetSendOptionsButton() const { return m_sendOptions; }
    ZRK_EmailOptions* GetEmailOptions() { return &m_emailOptions; }

  protected slots:
    void SaveReportClicked();
    void SaveReportFormatChanged(int);
    void BrowseSaveReportFile();
    void SendReportClicked();
    void SendReportOptionsClicked();

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QGridLayout* m_grid;
    QSpinBox* m_scanThreads;
    QComboBox* m_scanMode;
    QSpinBox* m_threads;
    QComboBox* m_performance;
    QCheckBox* m_save;
    QComboBox* m_saveFormat;
    QLineEdit* m_destination;
    QToolButton* m_browse;
    QCheckBox* m_send;
    QComboBox* m_sendFormat;
    QLineEdit* m_address;
    QToolButton* m_sendOptions;
    ZRK_EmailOptions m_emailOptions{9, 0x7C00, 0x800};
};
