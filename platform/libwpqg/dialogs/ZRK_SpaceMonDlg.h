#pragma once
// A disk space monitor of a server: the path whose volume is watched (a
// path of the server's computer, typed), how often it is measured, when it
// switches itself off after failed measurements, and its actions. Each
// action is a condition on the volume (free or used space, in bytes or in
// percent) with what to do when it is met: mail a notice (and the report of
// the default command) to an address, run the monitor's default
// classification command (the files of the path created or changed today)
// or a command of the server named here, once or again while it lasts.
//
// FillDialog copies the monitor in; UpdateMonitor, after an accepted exec,
// writes the settings and actions back (the measured state and the ids of
// the actions kept stay). OK is refused without a path or with an action
// that does nothing. GUI thread only.
#include "jobs/ZRK_SpaceMon.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class WPQ_Config;

class ZRK_SpaceMonDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SpaceMonDlg(QWidget* parent, WPQ_Config* serverConfig);

    int FillDialog(ZRK_SpaceMon* monitor);
    // 0 when the monitor cannot take the values (a path too long).
    int UpdateMonitor(ZRK_SpaceMon* monitor);

    QLineEdit* GetPathEdit() const { return m_path; }
    QTreeWidget* GetActions() const { return m_actions; }
    // Adds or edits an action through its editor (as the buttons do); 1
    // when the editor was accepted.
    int AddAction();
    int EditAction();
    int DeleteAction();

    void accept() override;

    // The words of an action's condition and of what it does.
    static QString DescribeCondition(const ZRK_SpaceMonAction& action);
    static QString DescribeDoing(const ZRK_SpaceMonAction& action);

  private:
    void FillActions();

    ZRK_SpaceMon m_work;
    QCheckBox* m_enabled;
    QLineEdit* m_path;
    QSpinBox* m_frequency;
    QCheckBox* m_autoDisable;
    QSpinBox* m_maxErrors;
    QTreeWidget* m_actions;
};
