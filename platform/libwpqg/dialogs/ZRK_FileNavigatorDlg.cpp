/*
 * Lets the user pick several files and folders from a tree over the file system. FillDialog fills
 * the list of places, and PlaceChanged moves the root of the view to the chosen one while the
 * model stays the same. The selection lives in the view: SelectPath adds to it, accept insists
 * that there is one, and GetSelectedInputs turns its rows into command inputs. The caller runs
 * FillDialog before exec and reads the inputs afterwards.
 */
#include "dialogs/ZRK_FileNavigatorDlg.h"

#include "ZRK_FileSys.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_Command.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"

#include <QAbstractFileIconProvider>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

namespace
{

// The library's own pictures for the rows: a desktop theme may not be there.
class Icons : public QAbstractFileIconProvider
{
  public:
    QIcon icon(IconType type) const override
    {
        return WPQ_Style::Icon(type == File    ? "file_16px.png"
                               : type == Drive ? "hard_disk_16px.png"
                                               : "folder_16px.png");
    }
    // The root is tested first because it is a directory too and would otherwise get the folder
    // picture.
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
};

} // namespace

ZRK_FileNavigatorDlg::ZRK_FileNavigatorDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, const char* title,
                                           const char* buttonText, const char* icon)
    : QDialog(parent)
{
    // Icons are looked up by bare name, so the resource prefix of 9 characters is dropped:
    // ":/images/select_16px.png" becomes "select_16px.png". A bare name or null passes unchanged.
    const char* name = icon && strncmp(icon, ":/images/", 9) == 0 ? icon + 9 : icon;
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Select Directories or Files", name);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel("Look in:", this));
    m_places = new QComboBox(this);
    top->addWidget(m_places, 1);
    m_hidden = new QCheckBox("Show hidden files", this);
    top->addWidget(m_hidden);
    layout->addLayout(top);
    m_model = new QFileSystemModel(this);
    m_model->setReadOnly(true);
    // The model doesn't take ownership of its icon provider. One static object serves every dialog
    // and outlives each model that points to it.
    static Icons icons;
    m_model->setIconProvider(&icons);
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    m_model->setRootPath("/");
    m_view = new QTreeView(this);
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row instead of all, which matters in folders with many entries. It
    // holds as long as the rows have equal height.
    m_view->setUniformRowHeights(true);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(0, Qt::AscendingOrder);
    m_view->setColumnWidth(0, 320);
    m_view->setStyleSheet(WPQ_Style::kTreeViewSelection);
    layout->addWidget(m_view, 1);
    auto* note = new QLabel("Hold Ctrl or Shift to select several folders and files.", this);
    layout->addWidget(note);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, nullptr);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    if (buttonText && *buttonText) ok->setText(QString::fromUtf8(buttonText).trimmed());
    if (name && *name) ok->setIcon(WPQ_Style::Icon(name));
    connect(m_places, &QComboBox::currentIndexChanged, this, &ZRK_FileNavigatorDlg::PlaceChanged);
    connect(m_hidden, &QCheckBox::toggled, this, [this](bool on) {
        // setFilter replaces the whole filter, so the base flags of the constructor are repeated
        // here; a flag changed there must be changed here as well.
        m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                           (on ? QDir::Hidden : QDir::Filters()));
    });
    resize(760, 520);
}

int ZRK_FileNavigatorDlg::FillDialog()
{
    // Adding the first item to an empty list makes it current and would call PlaceChanged before
    // the list is complete, so signals are held until it is filled.
    QSignalBlocker hold(m_places);
    m_places->clear();
    char home[ZRK_PATH_SIZE];
    // Home comes first when it is known and is thus the place opened below; otherwise "/" moves up
    // to index 0.
    if (ZRK_GetUserDir(home, sizeof home)) m_places->addItem(WPQ_Style::Icon("home_16px.png"), "Home", Text(home));
    m_places->addItem(WPQ_Style::Icon("hard_disk_16px.png"), "Computer (/)", QString("/"));
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    if (ZRK_GetDiskVolumeList(&volumes))
        for (auto* item = volumes.GetHead(); item; item = item->GetNext()) {
            const tagZRK_DISK_VOLUME* v = item->GetValue();
            // "/" already has its own entry above, and volumes that are neither fixed, removable
            // nor remote are left out.
            if (strcmp(v->rootPath, "/") == 0 ||
                (v->type != ZRK_VOLUME_FIXED && v->type != ZRK_VOLUME_REMOVABLE && v->type != ZRK_VOLUME_REMOTE))
                continue;
            QString label = Text(v->rootPath) + (v->label[0] ? " (" + Text(v->label) + ")" : QString());
            m_places->addItem(WPQ_Style::Icon(WPQ_Style::VolumeIcon(v->type)), label, Text(v->rootPath));
        }
    ZRK_FreeDiskVolumeList(&volumes);
    hold.unblock();
    m_places->setCurrentIndex(0);
    // Called directly because index 0 is normally current already after the filling, in which case
    // setCurrentIndex sends no signal.
    PlaceChanged();
    return 1;
}

void ZRK_FileNavigatorDlg::PlaceChanged()
{
    QString root = m_places->currentData().toString();
    if (root.isEmpty()) return;
    m_view->setRootIndex(m_model->index(root));
}

int ZRK_FileNavigatorDlg::SelectPath(const QString& path)
{
    QModelIndex index = m_model->index(path);
    if (!index.isValid()) return 0;
    // Whole rows are selected because selectedRows, used by GetSelectedInputs, ignores a row with
    // only some of its columns selected.
    m_view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    return 1;
}

int ZRK_FileNavigatorDlg::GetSelectedInputs(ZRK_List<uint32_t>* list) const
{
    if (!list) return 0;
    int added = 0;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows(0)) {
        QByteArray path = m_model->filePath(index).toUtf8();
        uint32_t type = m_model->isDir(index) ? WPQ_INPUT_DIRECTORY : WPQ_INPUT_FILE;
        // A path already in the list with the same type is skipped and not counted, so choosing
        // only such paths gives 0 even though rows are selected.
        if (!WPQ_Command::IsInputExists(list, type, path.constData()) &&
            WPQ_Command::AddInput(list, type, path.constData()))
            ++added;
    }
    return added ? 1 : 0;
}

void ZRK_FileNavigatorDlg::accept()
{
    // Returning without calling the base method keeps the dialog open, so the user can select
    // something and press OK again.
    if (!m_view->selectionModel()->hasSelection()) {
        WPQ_Prompter::Information(this, "Select one or more directories or files.");
        return;
    }
    QDialog::accept();
}
