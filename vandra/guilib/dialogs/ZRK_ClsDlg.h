#pragma once
// The modal dialog in which a user defines or runs one classification
// command: the disks, folders, network shares and files to classify, the
// classification plug-in, and ("Options") the command's options
// (ZRK_ClsCommandDlg). The main button reads "Save" (save mode non-zero: a
// command definition is edited) or "Classify" (a classification is about to
// start).
//
// Use, by every caller: construct on the stack with the command,
// FillDialog(command), exec, and only when it returns 1
// UpdateCommand(command); then destroy.
//
// The dialog edits a copy of the command (made by FillDialog): an accepted
// options dialog writes into the copy, and the caller's command changes only
// in UpdateCommand, which makes it the edited copy with the chosen plug-in
// and inputs. A Cancel (or Escape) therefore leaves the command exactly as
// it was, option edits included.
//
// It borrows the configurations, the options object (only passed on to the
// rule editor) and the command, and frees none of them. GUI thread only.
#include <QDialog>

#include <memory>

class QComboBox;
class QToolButton;
class WPQ_Config;
class ZRK_ClsCommand;
class ZRK_ClsConfigUser;
class ZRK_ConfigObj;
class ZRK_InputsWidget;
class ZRK_StatusLabel;

class ZRK_ClsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
               ZRK_ClsCommand* command, int saveMode);
    ~ZRK_ClsDlg() override;

    // Shows the command's plug-in (the first one when the command names
    // none of the list, compared exactly) and its inputs; 1, or 0 when the
    // copy to edit could not be made.
    int FillDialog(ZRK_ClsCommand* command);
    // Makes command the edited copy with the chosen plug-in and inputs; 1,
    // or 0 when a value did not fit (the command then holds what did).
    int UpdateCommand(ZRK_ClsCommand* command);

    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }
    ZRK_InputsWidget* GetInputsWidget() const { return m_inputs; }
    QComboBox* GetPluginList() const { return m_plugins; }
    QToolButton* GetMainButton() const { return m_main; }
    QToolButton* GetOptionsButton() const { return m_options; }
    QToolButton* GetCancelButton() const { return m_cancel; }
    // The copy the options edit (null before FillDialog).
    ZRK_ClsCommand* GetEditedCommand() const { return m_edited.get(); }

  protected slots:
    void Accept();
    void AdvancedOptions();
    void UpdateInputsDescription();
    void PluginChanged(int);

  protected:
    // 1 when there is something to classify; else tells the user.
    int Validate();
    // 1 when the plug-in of that name is an advanced one.
    int IsAdvancedPlugin(const char* name);

  private:
    ZRK_StatusLabel* m_status;
    ZRK_InputsWidget* m_inputs;
    QComboBox* m_plugins;
    QToolButton* m_main;
    QToolButton* m_options;
    QToolButton* m_cancel;
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_optionsObject;
    ZRK_ClsCommand* m_command;
    int m_saveMode;
    std::unique_ptr<ZRK_ClsCommand> m_edited;
};
