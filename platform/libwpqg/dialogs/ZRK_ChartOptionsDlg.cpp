/*
 * Lets the user edit three texts of a chart. FillDialog loads them into the line edits and
 * UpdateChartData stores them; the caller runs exec in between and calls UpdateChartData only
 * after OK, so Cancel leaves the chart as it was.
 */
#include "dialogs/ZRK_ChartOptionsDlg.h"

#include "analysis/ZRK_ChartData.h"
#include "base/WPQ_DialogKit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_ChartOptionsDlg::ZRK_ChartOptionsDlg(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Chart Options", "chart_16px.png");
    QFormLayout* form = AddGroup(this, layout, "Texts");
    m_title = new QLineEdit(this);
    m_footer = new QLineEdit(this);
    m_name = new QLineEdit(this);
    form->addRow("Title:", m_title);
    form->addRow("Footer:", m_footer);
    form->addRow("Printed as:", m_name);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    setMinimumWidth(460);
}

int ZRK_ChartOptionsDlg::FillDialog(ZRK_ChartData* chart)
{
    if (!chart) return 0;
    m_title->setText(Text(chart->GetTitle()));
    m_footer->setText(Text(chart->GetFooter()));
    m_name->setText(Text(chart->GetName()));
    return 1;
}

int ZRK_ChartOptionsDlg::UpdateChartData(ZRK_ChartData* chart)
{
    if (!chart) return 0;
    // One buffer serves the three texts in turn, so each must be handed to the chart before the
    // next CopyCut overwrites it.
    char text[260];
    CopyCut(m_title->text(), text, sizeof text);
    chart->SetTitle(text);
    CopyCut(m_footer->text(), text, sizeof text);
    chart->SetFooter(text);
    CopyCut(m_name->text(), text, sizeof text);
    chart->SetName(text);
    return 1;
}
