/*
 * Edits one periodic job through a pointer the caller keeps. The constructor builds the controls,
 * FillDialog copies the job into them, and after exec returns 1 the caller runs UpdateJob to copy
 * the schedule back. Adding, editing and deleting commands skip that copy: they change the job
 * itself and then rebuild the rows through FillCommandsView, so the view is derived from the job
 * and holds nothing to save. The chosen unit decides through TimeUnitsChanged which of the time
 * and day fields can be used.
 */
#include "admin/ZRK_PeriodicJobDlg.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "admin/ZRK_JobCommandsView.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_CommandSelectDlg.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "widgets/ZRK_ToolButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstdlib>

namespace
{

// The position of an entry plus one is its code in the job, so the order here must stay: "Hours"
// is 2, "Weeks" is 4, and in the list below "Sunday" is 1.
const char* const kUnits[] = {"Minutes", "Hours", "Days", "Weeks"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Makes the item of code current; a code no item carries leaves the list
// without a current item.
void SelectCodeOrNone(QComboBox* combo, uint32_t code)
{
    // findData returns -1 for an unknown code, and setCurrentIndex(-1) clears the choice instead
    // of keeping the entry that was current.
    combo->setCurrentIndex(combo->findData(QVariant(code)));
}

// A 24 x 24 icon button of the command list, with its tool tip.
QToolButton* IconButton(QWidget* parent, const char* icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(WPQ_Style::Icon(icon));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    button->setToolTip(tip);
    if (!ZRK_IsGuiThemed()) button->setStyleSheet(WPQ_Style::kPlainToolButton);
    return button;
}

QLabel* RowLabel(QWidget* parent, const char* text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(24);
    label->setAlignment(alignment);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

ZRK_PeriodicJobDlg::ZRK_PeriodicJobDlg(QWidget* parent, ZRK_ClsConfigUser* user, ZRK_PeriodicJob* job,
                                       const char* title)
    : QDialog(parent), m_user(user), m_job(job)
{
    setModal(true);
    setWindowTitle(QString::fromUtf8(title ? title : ""));
    auto* layout = new QVBoxLayout(this);

    auto* schedule = new QHBoxLayout();
    m_count = new QSpinBox(this);
    m_count->setRange(1, 100);
    m_count->setValue(24);
    m_units = new QComboBox(this);
    for (uint32_t i = 0; i < 4; ++i)
        WPQ_DialogKit::AddCode(m_units, kUnits[i], i + 1);
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat("hh:mm AP");
    m_day = new QComboBox(this);
    for (uint32_t i = 0; i < 7; ++i)
        WPQ_DialogKit::AddCode(m_day, kDays[i], i + 1);
    schedule->addWidget(RowLabel(this, "Execute Every:"));
    schedule->addWidget(m_count);
    schedule->addWidget(m_units);
    schedule->addWidget(RowLabel(this, "At:", Qt::AlignCenter));
    schedule->addWidget(m_time);
    schedule->addWidget(RowLabel(this, "On:", Qt::AlignCenter));
    schedule->addWidget(m_day);
    for (QWidget* w : {static_cast<QWidget*>(m_count), static_cast<QWidget*>(m_units), static_cast<QWidget*>(m_time),
                       static_cast<QWidget*>(m_day)})
        w->setFixedHeight(24);
    layout->addLayout(schedule);
    WPQ_DialogKit::AddLine(this, layout, 10);

    auto* grid = new QGridLayout();
    m_commands = new ZRK_JobCommandsView(this);
    m_commands->SetColumns({{"", 24}, {"File Classification Commands to Execute", 200}});
    m_commands->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_commands, &QTreeWidget::itemDoubleClicked, this, &ZRK_PeriodicJobDlg::CommandClicked);
    m_add = IconButton(this, "plus_16px.png", "Add Command");
    m_edit = IconButton(this, "options_16px.png", "Edit Command");
    m_delete = IconButton(this, "close_16px.png", "Delete Command");
    grid->addWidget(m_commands, 0, 0, 4, 1);
    grid->addWidget(m_add, 0, 1);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(m_delete, 2, 1);
    grid->setRowStretch(3, 1);
    layout->addLayout(grid, 1);
    connect(m_add, &QToolButton::clicked, this, &ZRK_PeriodicJobDlg::AddCommand);
    connect(m_edit, &QToolButton::clicked, this, &ZRK_PeriodicJobDlg::EditCommand);
    connect(m_delete, &QToolButton::clicked, this, &ZRK_PeriodicJobDlg::DeleteCommand);
    WPQ_DialogKit::AddLine(this, layout, 10);

    auto* row = new QHBoxLayout();
    m_enable = new QCheckBox("Enable Job", this);
    m_startMode = new QComboBox(this);
    // The index is the start mode itself, 0 for sequential and 1 for parallel: FillDialog and
    // UpdateJob pass it through unconverted.
    m_startMode->addItems({"Start Commands Sequentially", "Start Commands In Parallel"});
    m_startMode->setFixedHeight(24);
    m_save = new ZRK_ToolButton(this, "Save", "save_16px.png", 60);
    m_cancel = new ZRK_ToolButton(this, "Cancel", nullptr, 60);
    row->addWidget(m_enable);
    row->addStretch(1);
    row->addWidget(m_startMode);
    row->addStretch(1);
    row->addWidget(m_save);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_save, &QToolButton::clicked, this, &ZRK_PeriodicJobDlg::Accept);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    // Connected after the entries are in place, so filling the list cannot call the slot; the call
    // at the end of the constructor sets the first state instead.
    connect(m_units, &QComboBox::currentIndexChanged, this, &ZRK_PeriodicJobDlg::TimeUnitsChanged);

    // The design's 460 x 220, or what the row of schedule fields needs in
    // the desktop's font: a label is never cut.
    const QSize hint = sizeHint();
    setFixedSize(qMax(460, hint.width()), qMax(220, minimumSizeHint().height()));
    m_cancel->setFocus();
    TimeUnitsChanged(m_units->currentIndex());
}

// Reads the unit's code from the list and ignores the index. A disabled field keeps its value, and
// UpdateJob still writes it, so a job switched from weeks to hours retains its day and time.
void ZRK_PeriodicJobDlg::TimeUnitsChanged(int)
{
    switch (WPQ_DialogKit::CurrentCode(m_units)) {
    case ZRK_JOB_UNITS_MINUTES:
    case ZRK_JOB_UNITS_HOURS:
        m_time->setEnabled(false);
        m_day->setEnabled(false);
        break;
    case ZRK_JOB_UNITS_DAYS:
        m_time->setEnabled(true);
        m_day->setEnabled(false);
        break;
    case ZRK_JOB_UNITS_WEEKS:
        m_time->setEnabled(true);
        m_day->setEnabled(true);
        break;
    default: break; // no current unit: the controls stay as they are
    }
}

// The time value is capped at 100 before the cast to int, because a value above the int range
// would turn negative and the spin box would raise it to 1; a stored 0 also shows as 1.
int ZRK_PeriodicJobDlg::FillDialog()
{
    m_enable->setChecked(m_job->IsEnabled() != 0);
    // A mode without an entry leaves nothing current, and UpdateJob then saves 0.
    m_startMode->setCurrentIndex(int(m_job->GetStartMode()));
    // The spin box keeps the value within its range.
    m_count->setValue(int(m_job->GetTimeValue() > 100 ? 100 : m_job->GetTimeValue()));
    SelectCodeOrNone(m_units, m_job->GetTimeUnits());
    SelectCodeOrNone(m_day, m_job->GetDayOfWeek());
    // "HH:MM": a part that is missing counts as 0.
    uint32_t pos = 0;
    char hour[ZRK_NAME_SIZE] = "", minute[ZRK_NAME_SIZE] = "";
    // pos carries on from the first call to the second, so "09:30" gives hour "09" and minute
    // "30"; a buffer left empty reads as 0 through atol.
    ZRK_GetToken2(m_job->GetTimeOfDay(), &pos, hour, sizeof hour, ':');
    ZRK_GetToken2(m_job->GetTimeOfDay(), &pos, minute, sizeof minute, ':');
    // An hour such as 25 makes an invalid QTime, which setTime ignores, so the time shown before
    // stays.
    m_time->setTime(QTime(int(atol(hour)), int(atol(minute)), 0));
    TimeUnitsChanged(m_units->currentIndex());
    return FillCommandsView();
}

// Call it after Save and while the dialog still exists, as it reads the controls. It leaves the
// command list alone, which is up to date in the job already.
int ZRK_PeriodicJobDlg::UpdateJob()
{
    m_job->SetEnabled(m_enable->isChecked() ? 1 : 0);
    m_job->SetStartMode(uint32_t(m_startMode->currentIndex() < 0 ? 0 : m_startMode->currentIndex()));
    m_job->SetTimeValue(uint32_t(m_count->value()));
    m_job->SetTimeUnits(WPQ_DialogKit::CurrentCode(m_units));
    m_job->SetDayOfWeek(WPQ_DialogKit::CurrentCode(m_day));
    char text[16];
    // Written on a 24-hour clock although the field shows AM and PM: 2:05 PM becomes "14:05", the
    // form FillDialog splits again.
    ZRK_Format(text, sizeof text, "%.2d:%.2d", m_time->time().hour(), m_time->time().minute());
    m_job->SetTimeOfDay(text);
    return 1;
}

// Looks up the job's ids in the configuration, so rows follow the job's order and names come from
// the configuration. Without a user configuration the list stays empty. Clearing the rows also
// drops the selection, so Edit and Delete do nothing until a row is selected again.
int ZRK_PeriodicJobDlg::FillCommandsView()
{
    m_commands->clear();
    ZRK_ClsCommandList* known = m_user ? m_user->GetCommandList() : nullptr;
    for (auto* scheduled = m_job->GetScheduledCommands()->GetHead(); scheduled; scheduled = scheduled->GetNext()) {
        if (!known) break;
        for (auto* item = known->GetHead(); item; item = item->GetNext()) {
            ZRK_ClsCommand* command = item->GetValue();
            if (!command || command->GetId() != scheduled->GetValue()) continue;
            auto* row = new QTreeWidgetItem(m_commands);
            row->setIcon(0, WPQ_Style::Icon("vandrag_16px.png"));
            row->setData(0, Qt::UserRole, command->GetId());
            row->setText(1, QString::fromUtf8(command->GetName()));
        }
    }
    return 1;
}

int ZRK_PeriodicJobDlg::ScheduleCommand(uint32_t commandId)
{
    return m_job->AddCommand(commandId);
}

// Returns 0 when the selection dialog cannot be filled, is cancelled or gives no data. The choice
// is read after exec but before the dialog is destroyed at the end of this method.
int ZRK_PeriodicJobDlg::ChooseCommand(uint32_t currentId, uint32_t* id, char* name, uint32_t size)
{
    ZRK_CommandSelectDlg select(this, m_user);
    if (!select.UpdateDialog()) return 0;
    if (currentId != 0xFFFFFFFF) select.SelectCommand(currentId);
    return select.exec() == 1 && select.GetData(id, name, size) ? 1 : 0;
}

int ZRK_PeriodicJobDlg::GetCurrentCommand(uint32_t* id) const
{
    QTreeWidgetItem* row = m_commands->currentItem();
    // Qt can make a row current without selecting it, for example when the list gets the keyboard
    // focus; such a row does not count as the user's choice.
    if (!row || !row->isSelected()) return 0;
    *id = row->data(0, Qt::UserRole).toUInt();
    return 1;
}

void ZRK_PeriodicJobDlg::CommandClicked(QTreeWidgetItem*, int)
{
    EditCommand();
}

void ZRK_PeriodicJobDlg::AddCommand()
{
    uint32_t id = 0;
    char name[ZRK_NAME_SIZE] = "";
    if (!ChooseCommand(0xFFFFFFFF, &id, name, sizeof name)) return;
    if (!ScheduleCommand(id)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot add command - %s", name);
        return;
    }
    FillCommandsView();
}

void ZRK_PeriodicJobDlg::EditCommand()
{
    uint32_t oldId = 0, id = 0;
    char name[ZRK_NAME_SIZE] = "";
    // Picking the same command ends here. Going on would schedule the id and then delete that same
    // id below.
    if (!GetCurrentCommand(&oldId) || !ChooseCommand(oldId, &id, name, sizeof name) || id == oldId) return;
    // The new command first: when it cannot be scheduled the old one stays.
    if (!ScheduleCommand(id)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_JobDlg::EditCommand: Cannot add command - %s",
                                                  name);
        return;
    }
    m_job->DeleteCommand(oldId);
    FillCommandsView();
}

void ZRK_PeriodicJobDlg::DeleteCommand()
{
    uint32_t id = 0;
    if (!GetCurrentCommand(&id)) return;
    m_job->DeleteCommand(id);
    FillCommandsView();
}

// Acts on the job and not on the rows, so ids that have no row are removed too.
void ZRK_PeriodicJobDlg::DeleteAllCommands()
{
    m_job->DeleteAllCommands();
    FillCommandsView();
}

// Counts the job's ids rather than the rows: a job whose ids are all unknown to the configuration
// shows an empty list but passes. accept makes exec return 1, which tells the caller to run
// UpdateJob.
void ZRK_PeriodicJobDlg::Accept()
{
    if (m_job->GetScheduledCommands()->Count() == 0) {
        WPQ_Prompter::Information(this, "Add at least one command to execute.");
        return;
    }
    accept();
}

void ZRK_PeriodicJobDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("plus_16px.png"), "Add Command ...", this, &ZRK_PeriodicJobDlg::AddCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Command ...", this, &ZRK_PeriodicJobDlg::EditCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Command", this, &ZRK_PeriodicJobDlg::DeleteCommand);
    menu.addAction("Delete All Commands", this, &ZRK_PeriodicJobDlg::DeleteAllCommands);
    menu.exec(event->globalPos());
}
