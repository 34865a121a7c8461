#pragma once
// The search of files: the rules a file must match (the rule editor over
// the search command's rules) and how many results are kept and shown.
//
// Built as (parent, configuration, user configuration, options, command,
// title); FillDialog shows the command; GetSearchData writes the rules and
// limits into the command. A search without a rule finds every file (up to
// the limit), as the rule tree says. Nothing is owned. GUI thread only.
#include <QDialog>

class QCheckBox;
class QSpinBox;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchCommand;
class ZRK_SearchRules;
class ZRK_StatusLabel;

class ZRK_FindDialog : public QDialog
{
    Q_OBJECT

  public:
    ZRK_FindDialog(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                   ZRK_SearchCommand* command, const char* title);

    // 0 without a command.
    int FillDialog();
    // Writes the choices into the command; 0 without a command or when a
    // rule cannot be copied.
    int GetSearchData();

    ZRK_SearchRules* GetRulesEditor() const { return m_rules; }
    QSpinBox* GetMaxResultsBox() const { return m_maxResults; }
    QCheckBox* GetOwnersBox() const { return m_owners; }

    void accept() override;

  private:
    ZRK_SearchCommand* m_command;
    ZRK_StatusLabel* m_status;
    ZRK_SearchRules* m_rules;
    QSpinBox* m_maxResults;
    QCheckBox* m_owners;
};
