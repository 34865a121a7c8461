/*
 * Shows the classification modules in the user configuration's list and changes which module files
 * lie in the user's own folder. The list is rebuilt from the configuration and never edited in
 * place: AddModule and RemoveSelected change the file on disk, then Reload has the configuration
 * load its plug-ins again and FillDialog recreates the rows. Each row carries its module's file
 * path, and a comparison of that path with the user's folder decides the "Source" text and whether
 * removal is allowed. Without a user configuration the list stays empty.
 */
#include "dialogs/ZRK_ClsPluginsDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Paths.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_Config.h"
#include "config/WPQ_ConfigUser.h"
#include "modules/ZRK_ClsModule.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// Column numbers of the list; their order must match the header texts given to NewList in the
// constructor. The name column also carries the file path and the tooltip.
enum { kName, kMode, kVersion, kAuthor, kSource };

// What a module classifies by, in words.
QString ModeText(uint32_t mode)
{
    switch (mode) {
    case ZRK_CLS_MODE_MANUAL: return "Rules";
    case ZRK_CLS_MODE_AUTO_EXTENSION: return "Extension";
    case ZRK_CLS_MODE_AUTO_USER: return "Owner";
    case ZRK_CLS_MODE_AUTO_CDATE: return "Creation date";
    case ZRK_CLS_MODE_AUTO_MDATE: return "Modification date";
    case ZRK_CLS_MODE_AUTO_ADATE: return "Last access date";
    default: return "Other";
    }
}
// Data role under which the name column keeps the module's full file path, apart from the text
// shown.
const int kFileRole = Qt::UserRole + 1;

// An empty result means that the folder could not be determined; both callers test for it.
QString UserFolder()
{
    char folder[ZRK_PATH_SIZE];
    return WPQ_Paths::GetUserModulesDir(folder, sizeof folder) ? Text(folder) : QString();
}

// Compares the paths as text, so only files directly in the folder count: with /home/u/mods as the
// folder, /home/u/mods/a.vcm matches and /home/u/mods/sub/a.vcm does not.
bool InUserFolder(const QString& file)
{
    const QString folder = UserFolder();
    return !folder.isEmpty() && QFileInfo(file).absolutePath() == QFileInfo(folder).absoluteFilePath();
}

} // namespace

ZRK_ClsPluginsDlg::ZRK_ClsPluginsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj*)
    : QDialog(parent), m_config(config), m_userConfig(userConfig)
{
    QVBoxLayout* layout = NewFrame(this, "Classification Plugins", "plugin_16px.png");
    auto* body = new QHBoxLayout();
    m_list = NewList(this, {"Plugin", "Classifies By", "Version", "Author", "Source"}, false);
    m_list->setColumnWidth(kName, 340);
    m_list->setColumnWidth(kMode, 130);
    m_list->setColumnWidth(kVersion, 70);
    m_list->setColumnWidth(kAuthor, 120);
    body->addWidget(m_list, 1);
    auto* side = new QVBoxLayout();
    m_add = new QPushButton(WPQ_Style::Icon("add_blue_16px.png"), "Add ...", this);
    m_remove = new QPushButton(WPQ_Style::Icon("remove_16px.png"), "Remove", this);
    for (QPushButton* b : {m_add, m_remove}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Return could then open
        // the file chooser or start a removal.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    m_details = new QLabel(this);
    m_details->setWordWrap(true);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setMinimumHeight(34);
    layout->addWidget(m_details);
    AddLine(this, layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its signal is led to accept and the button ends the dialog as
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ZRK_ClsPluginsDlg::SelectionChanged);
    connect(m_add, &QPushButton::clicked, this, [this] {
        QString file = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::OpenFile, "Add Classification Plugin",
                                                QDir::homePath(), "Classification Plugins (*.vcm)");
        if (!file.isEmpty()) AddModule(file);
    });
    connect(m_remove, &QPushButton::clicked, this, &ZRK_ClsPluginsDlg::RemoveSelected);
    resize(900, 380);
}

int ZRK_ClsPluginsDlg::FillDialog()
{
    m_list->clear();
    if (!m_userConfig) return 0;
    ZRK_ClsModuleList* modules = m_userConfig->GetPluginList();
    for (auto* item = modules->GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsModuleInfo* info = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        const char* icon = info->GetIconName();
        // A module without an icon name, null or empty, gets the general plug-in icon.
        row->setIcon(kName, WPQ_Style::Icon(icon && *icon ? icon : "plugin_16px.png"));
        row->setText(kName, Text(info->GetModuleName()));
        row->setText(kMode, ModeText(info->GetMode()));
        row->setText(kVersion, Text(info->GetModuleVersion()));
        row->setText(kAuthor, Text(info->GetModuleAuthor()));
        const QString file = Text(info->GetFileName());
        row->setText(kSource, InUserFolder(file) ? "Your modules" : "Installed");
        row->setData(kName, kFileRole, file);
        row->setToolTip(kName, file);
    }
    if (m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(0));
    // Called directly as well, so that an empty list, where no row gets selected, also disables
    // Remove and blanks the details.
    SelectionChanged();
    return 1;
}

void ZRK_ClsPluginsDlg::SelectionChanged()
{
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    QTreeWidgetItem* row = rows.isEmpty() ? nullptr : rows.first();
    const QString file = row ? row->data(kName, kFileRole).toString() : QString();
    // Installed modules can be selected for their details, but Remove stays disabled for them.
    m_remove->setEnabled(row && InUserFolder(file));
    m_details->setText(row ? QString("%1 %2\nFile: %3").arg(row->text(kName), row->text(kVersion), file) : QString());
}

void ZRK_ClsPluginsDlg::Reload()
{
    // The configuration given to the constructor comes first; the user configuration's product
    // configuration stands in when that is null.
    if (m_userConfig) m_userConfig->LoadPlugins(m_config ? m_config : m_userConfig->GetProductConfig());
    FillDialog();
}

// Works in the order load, make the folder, copy, reload, so a file that does not load leaves the
// disk unchanged. The module object lives until the end because its name is needed to find the new
// row.
int ZRK_ClsPluginsDlg::AddModule(const QString& file)
{
    QByteArray path = file.toUtf8();
    ZRK_ClsModule module;
    uint32_t err = 0;
    if (!module.Load(path.constData(), &err)) {
        WPQ_Prompter::Warning(this, "This file is not a classification plugin that can be used:\n" + file);
        return 0;
    }
    const QString folder = UserFolder();
    QByteArray folderPath = folder.toUtf8();
    unsigned int why = 0;
    if (folder.isEmpty() || !WPQ_Paths::MakeDirs(folderPath.constData(), &why)) {
        WPQ_Prompter::Warning(this, "Cannot create the folder of your own plugins.");
        return 0;
    }
    // Only the last suffix is replaced: my.rules.vcm keeps its name, while plugin.VCM becomes
    // plugin.vcm.
    const QString target = folder + "/" + QFileInfo(file).completeBaseName() + ".vcm";
    // A file picked from the user's folder under its final name is already in place; copying is
    // skipped and the list just reloaded.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        if (QFileInfo::exists(target) &&
            !WPQ_Prompter::Question(this, "Warning", "A plugin file of this name exists already. Replace it?"))
            return 0;
        // The copy is made under a temporary name beside the target, so a copy that breaks off
        // halfway never carries the .vcm name. A leftover draft is removed first because
        // QFile::copy does not overwrite.
        const QString draft = target + ".new";
        QFile::remove(draft);
        // The order matters: the old target is removed only after the whole copy has succeeded,
        // and it must be gone before the rename because QFile::rename does not replace an existing
        // file.
        if (!QFile::copy(file, draft) || (QFile::exists(target) && !QFile::remove(target)) ||
            !QFile::rename(draft, target)) {
            QFile::remove(draft);
            WPQ_Prompter::Warning(this, "Cannot copy the plugin into " + folder + ".");
            return 0;
        }
    }
    Reload();
    // Selects the added module by its name, as the rows are all new after the reload. If several
    // rows share the name, the last one ends up current.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->text(kName) == Text(module.GetModuleName()))
            m_list->setCurrentItem(m_list->topLevelItem(i));
    return 1;
}

int ZRK_ClsPluginsDlg::RemoveSelected()
{
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty()) return 0;
    // The path is copied out of the row because Reload deletes the row objects.
    const QString file = rows.first()->data(kName, kFileRole).toString();
    // Checked here too, since this method is public and can be called without the button that
    // SelectionChanged disables.
    if (!InUserFolder(file)) {
        WPQ_Prompter::Information(this, "Only plugins of your own modules folder can be removed.");
        return 0;
    }
    if (!WPQ_Prompter::Question(
            this, "Warning", QString("The plugin '%1' will be removed. Are you sure?").arg(rows.first()->text(kName))))
        return 0;
    if (!QFile::remove(file)) {
        WPQ_Prompter::Warning(this, "Cannot remove " + file + ".");
        return 0;
    }
    Reload();
    return 1;
}
