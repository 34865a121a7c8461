#pragma once
// One report per category: the format, how much each report lists (detail
// 0: the top three levels, no files; 1: also the 100 largest files of each
// class; 2: everything) and the folder the reports go to.
//
// Built as (parent, configuration, user configuration, title, mode); mode
// 1 offers the choice of detail (0 writes with detail 0). OK is refused
// until the folder exists. GUI thread only.
#include <QDialog>

#include <cstdint>

class QComboBox;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_PathEdit;

class ZRK_SaveReportBatchDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SaveReportBatchDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title,
                           int mode);

    // 0 when the folder does not fit size bytes (never cut).
    int GetData(uint32_t* format, uint32_t* detail, char* folder, uint32_t size) const;

    QComboBox* GetFormatBox() const { return m_format; }
    QComboBox* GetDetailBox() const { return m_detail; }
    WPQ_PathEdit* GetFolderEdit() const { return m_folder; }

    void accept() override;

  private:
    QComboBox* m_format;
    QComboBox* m_detail = nullptr;
    WPQ_PathEdit* m_folder;
};
