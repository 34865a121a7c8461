/*
 * Shows a fixed-size modal dialog for choosing a classification plug-in and the inputs to
 * classify, then hands the choices back to a command. The constructor builds the widgets and loads
 * the plug-in list, while FillDialog brings in a command's plug-in and inputs. Options are edited
 * in a private copy, m_edited, and the inputs and plug-in stay in their widgets. Nothing here
 * writes to the command until UpdateCommand merges the three, so a caller runs FillDialog, then
 * the dialog, then UpdateCommand.
 */
#include "dialogs/ZRK_ClsDlg.h"

#include "ZRK_ConfigObj.h"
#include "base/WPQ_DialogGeometry.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "modules/ZRK_ClsModuleList.h"
#include "options/ZRK_ClsCommandDlg.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kStatusPlain = 0;
constexpr uint32_t kStatusSelected = 3;
constexpr const char* kNothingSelected = "Select Disks or Directories to Classify";

} // namespace

// Child widgets get this dialog as their Qt parent, which deletes them. A null command is accepted
// and gives the default title, but GetName must not return null because its first character is
// read.
ZRK_ClsDlg::ZRK_ClsDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                       ZRK_ClsCommand* command, int saveMode)
    : QDialog(parent), m_config(config), m_userConfig(userConfig), m_optionsObject(options), m_command(command),
      m_saveMode(saveMode)
{
    setModal(true);
    setWindowIcon(WPQ_Style::Icon("plugin_16px.png"));
    const char* name = command ? command->GetName() : "";
    setWindowTitle(name[0] ? QString::fromUtf8(name) : QString("Classify Files"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    layout->addWidget(m_status, 1);
    m_status->SetStatusString(kStatusSelected, "Classify and Categorize Files", 0);
    layout->addSpacing(4);
    m_inputs = new ZRK_InputsWidget(this, config, userConfig, "Classify Disks, Directories and Network Shares");
    layout->addWidget(m_inputs, 0);
    connect(m_inputs, &ZRK_InputsWidget::InputsChanged, this, &ZRK_ClsDlg::UpdateInputsDescription);
    WPQ_DialogKit::AddLine(this, layout, 8);

    WPQ_ButtonRow row(this, layout);
    m_plugins = new QComboBox(this);
    // At least the design's 228 pixels, and the rest of the row: module
    // names are long in the desktop's fonts.
    m_plugins->setMinimumWidth(228);
    // The size hint follows the longest module name, and the dialog's width is computed from it
    // below.
    m_plugins->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_plugins->setFixedHeight(24);
    m_plugins->setMaxVisibleItems(20);
    for (auto* item = userConfig->GetPluginList()->GetHead(); item; item = item->GetNext())
        m_plugins->addItem(WPQ_Style::Icon(item->GetValue()->GetIconName()),
                           QString::fromUtf8(item->GetValue()->GetModuleName()));
    // Connected after the list is filled, so the index change caused by the first addItem does not
    // reach the slot.
    connect(m_plugins, &QComboBox::currentIndexChanged, this, &ZRK_ClsDlg::PluginChanged);
    row.Add(m_plugins, 1);
    m_main = saveMode ? row.Add("Save", "save_16px.png", 62, this, &ZRK_ClsDlg::Accept)
                      : row.Add("Classify", "plugin_16px.png", 74, this, &ZRK_ClsDlg::Accept);
    m_options = row.Add("Options", nullptr, 64, this, &ZRK_ClsDlg::AdvancedOptions);
    m_cancel = row.Add("Cancel", nullptr, 60, this, &QDialog::reject);
    WPQ_DialogKit::SetDefaultButton(this, m_main);

    // Return runs it, as a click does.
    m_main->setFocus(Qt::OtherFocusReason);
    // The design's 500 pixels, wider where the longest module name needs it.
    setFixedSize(std::max(500, sizeHint().width()), 268);
    WPQ_DialogGeometry::Keep(this, "ZRK_ClsDlg");
}

ZRK_ClsDlg::~ZRK_ClsDlg() = default;

// The command must not be null. Returns 1 when the working copy was made, otherwise 0.
int ZRK_ClsDlg::FillDialog(ZRK_ClsCommand* command)
{
    m_command = command;
    m_edited.reset(command->Clone());
    // A command that names no plug-in (one stored before commands named
    // one) runs the default plug-in: that is the one to show.
    const char* plugin = ZRK_ClsModuleList::PluginName(command->GetPluginName());
    const int found = m_plugins->findText(QString::fromUtf8(plugin), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A name that is not in the list selects the first entry, and an empty list selects none (-1).
    // UpdateCommand later writes whatever is shown here.
    m_plugins->setCurrentIndex(found >= 0 ? found : (m_plugins->count() > 0 ? 0 : -1));
    m_inputs->FillWidget(command->GetInputs());
    UpdateInputsDescription();
    return m_edited ? 1 : 0;
}

// Copies the edited options first and the widgets' values after them, so the plug-in and inputs on
// screen win over those cloned in FillDialog. The results are joined with &=, so a failed step
// does not stop the later ones but does clear the result.
int ZRK_ClsDlg::UpdateCommand(ZRK_ClsCommand* command)
{
    int written = 1;
    if (m_edited) written = command->SetContent(m_edited.get());
    QByteArray plugin = m_plugins->currentText().toUtf8();
    written &= command->SetPluginName(plugin.constData());
    written &= m_inputs->UpdateInputs(command->GetInputs());
    return written;
}

int ZRK_ClsDlg::Validate()
{
    if (m_inputs->GetInputCount() > 0) return 1;
    WPQ_Prompter::Information(this, "Select one or more disks, directories or network shares to classify.");
    return 0;
}

void ZRK_ClsDlg::Accept()
{
    if (Validate()) accept();
}

// The options dialog works on m_edited, and its values are written back there only when it is
// accepted. With neither a copy nor a command, nothing opens.
void ZRK_ClsDlg::AdvancedOptions()
{
    // Before FillDialog there is no copy yet: the options then edit one of
    // the command as it is.
    if (!m_edited && m_command) m_edited.reset(m_command->Clone());
    if (!m_edited) return;
    ZRK_ClsCommandDlg dialog(this, m_config, m_userConfig, m_optionsObject, m_edited.get());
    dialog.FillDialog(m_edited.get());
    if (dialog.exec() == QDialog::Accepted) dialog.UpdateCommand(m_edited.get());
}

// Runs on each InputsChanged and at the end of a fill. Disks, folders and shares are counted
// together: 1 disk, 2 folders and 1 file give "3 Directories, 1 File Selected for File
// Classification".
void ZRK_ClsDlg::UpdateInputsDescription()
{
    ZRK_ConfigObj servers("Servers");
    const uint32_t kind = m_inputs->GetInputCount() > 0 ? kStatusSelected : kStatusPlain;
    uint32_t disks = 0, folders = 0, shares = 0, files = 0;
    if (!m_inputs->AnalyzeInputs(&servers, &disks, &folders, &shares, &files)) {
        m_status->SetStatusString(kind, kNothingSelected, 0);
        return;
    }
    const uint32_t directories = disks + folders + shares;
    QString text;
    if (directories > 0) text = QString("%1 Director%2").arg(directories).arg(directories == 1 ? "y" : "ies");
    if (files > 0)
        text += QString("%1%2 File%3").arg(directories > 0 ? ", " : "").arg(files).arg(files == 1 ? "" : "s");
    text = text.isEmpty() ? QString(kNothingSelected) : text + " Selected for File Classification";
    QByteArray bytes = text.toUtf8();
    m_status->SetStatusString(kind, bytes.constData(), 0);
}

void ZRK_ClsDlg::PluginChanged(int) {}

// Looks the plug-in up by the list item's own name, case-sensitively, not by the module name the
// combo box shows. A null or unknown name gives 0.
int ZRK_ClsDlg::IsAdvancedPlugin(const char* name)
{
    if (!name) return 0;
    for (auto* item = m_userConfig->GetPluginList()->GetHead(); item; item = item->GetNext())
        if (item->GetName() && strcmp(item->GetName(), name) == 0)
            // The record's first number: a module that needs more than the
            // basic edition.
            return item->GetValue()->GetMinVersionType() != 0 ? 1 : 0;
    return 0;
}
