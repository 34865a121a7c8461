#pragma once
// Where and how a report is saved: the format (reports and summaries of the
// writers; with mode 1 for a classification report also the native report
// file and the report database), the file, the report's title, what part
// of the report (the shown level, or the whole report: scope 3), how many
// levels and how many files per class (a disk-space analysis: entries per
// folder) it lists, and whether it is packed into a zip archive.
//
// Built as (parent, configuration, user configuration, report type 202
// (disk-space analysis) or 203 (classification), mode); InitDialog takes
// the report's title and proposes a file name in the user's folder. OK is
// refused (with a message) until a file can be written where it points.
// GUI thread only.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_PathEdit;
class ZRK_ClsReport;
class ZRK_SizeReport;

class ZRK_SaveReportDlg : public QDialog
{
    Q_OBJECT

  public:
    enum : uint32_t { kScopeLevel = 1, kScopeWhole = 3 };

    ZRK_SaveReportDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, uint32_t reportType, int mode);

    // Takes the title of the report; 0 without a report.
    int InitDialog(ZRK_ClsReport* report);
    int InitDialog(ZRK_SizeReport* report);

    // The chosen format and file (UTF-8); 0 when the file name does not fit
    // size bytes (it is never cut). The report database needs no file.
    int GetData(uint32_t* format, char* path, uint32_t size) const;
    // The title typed (UTF-8, cut to 260 bytes); empty when left empty.
    int GetReportTitle(char* title, uint32_t size) const;
    uint32_t GetExportScope() const;
    uint32_t GetExportLevels() const;
    uint32_t GetFilesPerClass() const;
    int GetCompress() const;

    QComboBox* GetFormatBox() const { return m_format; }
    WPQ_PathEdit* GetPathEdit() const { return m_path; }
    QLineEdit* GetTitleEdit() const { return m_title; }
    QSpinBox* GetLevelsBox() const { return m_levels; }
    QSpinBox* GetFilesBox() const { return m_files; }

    void accept() override;

  private:
    int Init(const char* title);
    void FormatChanged();

    uint32_t m_reportType;
    QComboBox* m_format;
    WPQ_PathEdit* m_path;
    QLineEdit* m_title;
    QComboBox* m_scope;
    QSpinBox* m_levels;
    QSpinBox* m_files;
    QCheckBox* m_compress;
};
