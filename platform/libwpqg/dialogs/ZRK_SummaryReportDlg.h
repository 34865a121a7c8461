#pragma once
// The options of a summary of several reports: which sections it holds
// (the section flags of the summary exporters, WPQ_SummarySections.h) and
// how many days the sections of the last days cover.
//
// UpdateDialog(mode) sets the check boxes: mode 1 checks every section;
// 0 keeps the flags given with SetReportData. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QSpinBox;

class ZRK_SummaryReportDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit ZRK_SummaryReportDlg(QWidget* parent);

    int UpdateDialog(int mode);
    void SetReportData(uint32_t flags, uint32_t days);
    // The checked sections and the days; 0 when no section is checked.
    int GetReportData(uint32_t* flags, uint32_t* days) const;
    QCheckBox* GetSectionBox(uint32_t flag) const;

    void accept() override;

  private:
    std::vector<QCheckBox*> m_sections; // in the order of WPQ_SUMMARY_SECTIONS
    QSpinBox* m_days;
    uint32_t m_flags = 0;
};
