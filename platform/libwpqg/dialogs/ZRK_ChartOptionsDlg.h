#pragma once
// The texts of a chart: its title, the footer and the name a printed copy
// carries. FillDialog reads them from the chart data, UpdateChartData writes
// them back (cut to 259 bytes, at a character boundary). GUI thread only.
#include <QDialog>

class QLineEdit;
class ZRK_ChartData;

class ZRK_ChartOptionsDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit ZRK_ChartOptionsDlg(QWidget* parent);

    int FillDialog(ZRK_ChartData* chart);
    int UpdateChartData(ZRK_ChartData* chart);

    QLineEdit* GetTitleEdit() const { return m_title; }
    QLineEdit* GetFooterEdit() const { return m_footer; }
    QLineEdit* GetNameEdit() const { return m_name; }

  private:
    QLineEdit* m_title;
    QLineEdit* m_footer;
    QLineEdit* m_name;
};
