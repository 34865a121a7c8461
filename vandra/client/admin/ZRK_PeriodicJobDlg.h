#pragma once
// The editor of one periodic job in the caller's memory: how often it runs
// (every 1 to 100 minutes, hours, days or weeks; days and weeks at a time of
// day, weeks on a day of the week), whether it is enabled, whether its
// commands start one after the other or all at once, and which of the
// server's classification commands it runs (chosen from the server's user
// configuration with ZRK_CommandSelectDlg).
//
// The schedule goes into the job only through UpdateJob (after Save); the
// command list changes the job's list at once, so a cancelled edit may leave
// a changed list in the caller's job (the caller then drops the job). A
// command replaced by another is added before the old one is removed, so a
// failed add never loses the old one. Commands the configuration does not
// know are kept in the job but not shown. Save is refused without a command.
// Sends nothing to the server. GUI thread only.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QTreeWidgetItem;
class ZRK_ClsConfigUser;
class ZRK_JobCommandsView;
class ZRK_PeriodicJob;

class ZRK_PeriodicJobDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_PeriodicJobDlg(QWidget* parent, ZRK_ClsConfigUser* user, ZRK_PeriodicJob* job, const char* title);

    // The job's fields into the controls, then its commands. 1.
    int FillDialog();
    // The controls into the job's schedule fields. 1.
    int UpdateJob();
    // Rebuilds the command rows from the job. 1.
    int FillCommandsView();
    void ContextMenuEvent(QContextMenuEvent* event);

    QCheckBox* GetEnableBox() const { return m_enable; }
    QComboBox* GetStartModeBox() const { return m_startMode; }
    QSpinBox* GetCountBox() const { return m_count; }
    QComboBox* GetUnitsBox() const { return m_units; }
    QComboBox* GetDayBox() const { return m_day; }
    QTimeEdit* GetTimeEdit() const { return m_time; }
    ZRK_JobCommandsView* GetCommandList() const { return m_commands; }
    QToolButton* GetSaveButton() const { return m_save; }

  public slots:
    void TimeUnitsChanged(int index);
    void CommandClicked(QTreeWidgetItem* item, int column);
    void AddCommand();
    void EditCommand();
    void DeleteCommand();
    void DeleteAllCommands();
    void Accept();

  protected:
    // Schedules a command in the job (ZRK_PeriodicJob::AddCommand); 1 when
    // the job holds it. Tests replace it to make an add fail.
    virtual int ScheduleCommand(uint32_t commandId);

  private:
    // Runs the command selection dialog (preselecting the command of
    // currentId unless it is 0xFFFFFFFF); 1 with the chosen id and name.
    int ChooseCommand(uint32_t currentId, uint32_t* id, char* name, uint32_t size);
    // The command id of the current row when it is selected.
    int GetCurrentCommand(uint32_t* id) const;

    ZRK_ClsConfigUser* m_user;
    ZRK_PeriodicJob* m_job;
    QCheckBox* m_enable;
    QComboBox* m_startMode;
    QSpinBox* m_count;
    QComboBox* m_units;
    QComboBox* m_day;
    QTimeEdit* m_time;
    ZRK_JobCommandsView* m_commands;
    QToolButton* m_add;
    QToolButton* m_edit;
    QToolButton* m_delete;
    QToolButton* m_save;
    QToolButton* m_cancel;
};
