/*
 * Turns a word of section flags and a day count into check boxes and a spin box, and back.
 * m_sections is built in the order of WPQ_SUMMARY_SECTIONS, so one index pairs a box with its flag
 * in the other methods. SetReportData only stores the flags; the boxes follow when UpdateDialog is
 * called after it. accept closes the dialog only if GetReportData finds a usable choice.
 */
#include "dialogs/ZRK_SummaryReportDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "writers/WPQ_SummarySections.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_SummaryReportDlg::ZRK_SummaryReportDlg(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Summary Report Options", "reports_16px.png");
    auto* group = new QGroupBox("Sections", this);
    auto* grid = new QGridLayout(group);
    int row = 0, column = 0;
    for (const tagWPQ_SUMMARY_SECTION& s : WPQ_SUMMARY_SECTIONS) {
        auto* box = new QCheckBox(s.name, group);
        m_sections.push_back(box);
        grid->addWidget(box, row, column);
        // Two boxes go in a row, so the third section lands in row 1, column 0.
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    layout->addWidget(group);
    auto* days = new QHBoxLayout();
    days->addWidget(new QLabel("The last days cover:", this));
    m_days = new QSpinBox(this);
    m_days->setRange(1, 3650);
    m_days->setSuffix(" days");
    m_days->setValue(30);
    days->addWidget(m_days);
    days->addStretch(1);
    auto* all = new QPushButton("Select All", this);
    auto* none = new QPushButton("Clear All", this);
    days->addWidget(all);
    days->addWidget(none);
    layout->addLayout(days);
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_sections)
            b->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_sections)
            b->setChecked(false);
    });
    AddLine(this, layout);
    AddOkCancel(this, layout);
}

void ZRK_SummaryReportDlg::SetReportData(uint32_t flags, uint32_t days)
{
    m_flags = flags;
    // Zero keeps the present count. The spin box clamps to its range, so 5000 becomes 3650.
    if (days) m_days->setValue(int(days));
}

int ZRK_SummaryReportDlg::UpdateDialog(int mode)
{
    // Mode 1 leaves m_flags alone, so a later call with 0 brings the stored choice back.
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_sections[i]->setChecked(mode == 1 || (m_flags & WPQ_SUMMARY_SECTIONS[i].flag));
    return 1;
}

QCheckBox* ZRK_SummaryReportDlg::GetSectionBox(uint32_t flag) const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (WPQ_SUMMARY_SECTIONS[i].flag == flag) return m_sections[i];
    return nullptr;
}

int ZRK_SummaryReportDlg::GetReportData(uint32_t* flags, uint32_t* days) const
{
    if (!flags || !days) return 0;
    uint32_t chosen = 0;
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i]->isChecked()) chosen |= WPQ_SUMMARY_SECTIONS[i].flag;
    // An empty choice counts as failure and leaves both outputs untouched; accept relies on this.
    if (!chosen) return 0;
    *flags = chosen;
    *days = uint32_t(m_days->value());
    return 1;
}

void ZRK_SummaryReportDlg::accept()
{
    uint32_t flags = 0, days = 0;
    if (!GetReportData(&flags, &days)) {
        WPQ_Prompter::Information(this, "Select one or more sections of the summary.");
        return;
    }
    QDialog::accept();
}
