#pragma once
// The classification modules (plug-ins) the program can use: one row each
// with its name, how it classifies, version, date, author and where it
// comes from (installed with the program, or the user's own modules
// folder). A module file can be added to the user's folder (it is checked
// first: a file that does not load is refused) and a module of the user's
// folder removed; installed modules are never touched. The user
// configuration's module list is reloaded after every change. GUI thread
// only.
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class ZRK_ClsPluginsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsPluginsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options);

    // Fills the rows from the user configuration's module list; 1.
    int FillDialog();
    // Copies a module file into the user's modules folder; 1 when it was
    // added (the list reloaded).
    int AddModule(const QString& file);
    // Deletes the selected module of the user's folder after asking; 1 when
    // it was removed.
    int RemoveSelected();
    QTreeWidget* GetList() const { return m_list; }

  private:
    void SelectionChanged();
    void Reload();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QTreeWidget* m_list;
    QLabel* m_details;
    QPushButton* m_add;
    QPushButton* m_remove;
};
