/*
 * Carries a command's performance mode and thread count into two widgets and back: a dialog calls
 * Add first, then Show, and Update once the values are to be kept.
 */
#include "base/WPQ_PerformanceFields.h"

#include "base/WPQ_DialogKit.h"
#include "commands/WPQ_Command.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

using namespace WPQ_DialogKit;

void WPQ_PerformanceFields::Add(QWidget* parent, QBoxLayout* layout)
{
    QFormLayout* speed = AddGroup(parent, layout, "Performance");
    m_mode = new QComboBox(parent);
    AddCode(m_mode, "Full", 0);
    AddCode(m_mode, "Medium", 1);
    AddCode(m_mode, "Low", 2);
    m_threads = new QSpinBox(parent);
    m_threads->setRange(1, 64);
    speed->addRow("Mode:", m_mode);
    speed->addRow("Worker threads:", m_threads);
}

void WPQ_PerformanceFields::Show(WPQ_Command* command) const
{
    if (m_mode) SelectCode(m_mode, command->GetPerfMode());
    // The spin box holds its value within 1 to 64, so a count of 0 shown here and written back by
    // Update becomes 1, and 100 becomes 64.
    if (m_threads) m_threads->setValue(int(command->GetStreamCount() ? command->GetStreamCount() : 1));
}

void WPQ_PerformanceFields::Update(WPQ_Command* command) const
{
    if (m_mode) command->SetPerfMode(CurrentCode(m_mode));
    if (m_threads) command->SetStreamCount(uint32_t(m_threads->value()));
}
