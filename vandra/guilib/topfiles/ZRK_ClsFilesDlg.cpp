// The top-files dialog: construction and the rows. The file actions are in
// ZRK_ClsFilesDlgActions.cpp, the reports, the database export and the
// clipboard in ZRK_ClsFilesDlgOutput.cpp.
#include "topfiles/ZRK_ClsFilesDlg.h"

#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogGeometry.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "reports/ZRK_ClsFileList.h"
#include "topfiles/ZRK_ClsFilesView.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "widgets/ZRK_ToolButton.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>

#include <unordered_map>

namespace
{

constexpr int kBarWidth = 82;

// The text colour is fixed to black so that selected rows stay readable on the pale gradient.
const char* const kViewStyle =
    "QTreeView { selection-color: black; selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #b0c8d8, stop: 0.06 #dae8f4, stop: 0.87 #dae8f4, stop: 1.0 #b0c8d8); }";

} // namespace

// Builds the widgets and connects them but adds no rows; FillDialog does that. The list may be
// null, which gives a count of 0 and, later, an empty table.
ZRK_ClsFilesDlg::ZRK_ClsFilesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* user, ZRK_ConfigObj* results,
                                 ZRK_PixmapFactory* pixmaps, ZRK_ClsFileList* list)
    : QDialog(parent, Qt::WindowMaximizeButtonHint), m_config(config), m_userConfig(user), m_results(results),
      m_list(list), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)), m_pixmaps(pixmaps)
{
    setModal(true);
    setSizeGripEnabled(true);
    // Only a count of 1 drops the plural: 1 gives "Top 1 File by File Size", 0 gives "Top 0 Files
    // by File Size".
    const uint32_t count = list ? list->Count() : 0;
    setWindowTitle(QString("Top %1 File%2 by File Size").arg(count).arg(count == 1 ? "" : "s"));

    m_view = new ZRK_ClsFilesView(this, this);
    m_view->setStyleSheet(kViewStyle);
    m_view->setRootIsDecorated(false);
    // Lets Qt measure one row and use its height for the rest, so rows must not differ in height.
    m_view->setUniformRowHeights(true);
    // Keeps the rows in the order in which UpdateFiles adds them.
    m_view->setSortingEnabled(false);
    m_view->setItemsExpandable(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setColumnCount(5);
    m_view->setItemDelegateForColumn(4, new WPQ_PercentDelegate(m_view, kBarWidth));
    // The owners when a report carried them, else the modification times.
    m_showUsers = list && list->GetReportsWithUsers() != 0;
    // m_showUsers has to be set by now: it picks this header and the widths below, and later the
    // text from SecondColumn. All three must agree on what column 2 holds.
    m_view->setHeaderLabels(
        {"", "File Name", m_showUsers ? "User Name" : "Last Modified", "File Size", "File Size (%)"});
    // Both sets fit the minimum width of 640: 576 pixels with users, 574 with dates. The date
    // column gets 124 instead of 96, taken mostly from the file name and the size columns.
    const int withUsers[] = {24, 280, 96, 96, 80}, withDates[] = {24, 266, 124, 80, 80};
    for (int column = 0; column < 5; ++column)
        m_view->header()->resizeSection(column, m_showUsers ? withUsers[column] : withDates[column]);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsFilesDlg::FileClicked);
    // The stretch of 1 gives extra height to the table when the dialog grows.
    m_layout->addWidget(m_view, 1);
    WPQ_DialogKit::AddLine(this, m_layout, 10);

    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_save = new ZRK_ToolButton(this, "Save", "save_16px.png", 60);
    // A press opens the menu at once; the button has no action of its own, so its clicked signal
    // is left unconnected.
    m_save->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_save);
    // Pairs each menu text and icon with the member function that handles it, so one loop can
    // connect them all. A further format needs a row here and a slot with no arguments.
    struct Entry {
        const char* text;
        const char* icon;
        void (ZRK_ClsFilesDlg::*slot)();
    } const entries[] = {
        {"HTML Report ...", "file_html_16px.png", &ZRK_ClsFilesDlg::SaveReportHtml},
        {"PDF Report ...", "file_pdf_16px.png", &ZRK_ClsFilesDlg::SaveReportPdf},
        {"Excel Report ...", "file_excel_16px.png", &ZRK_ClsFilesDlg::SaveReportXls},
        {"Text Report ...", "file_text_16px.png", &ZRK_ClsFilesDlg::SaveReportText},
        {"CSV Report ...", "file_csv_16px.png", &ZRK_ClsFilesDlg::SaveReportCsv},
    };
    for (const Entry& e : entries)
        connect(menu->addAction(WPQ_Style::Icon(e.icon), e.text), &QAction::triggered, this, e.slot);
    m_save->setMenu(menu);
    row->addWidget(m_save);
    // This stretch and the one after the file buttons share the spare width, which keeps Copy,
    // Move and Delete between Save at the left and Close at the right.
    row->addStretch();
    m_copy = new ZRK_ToolButton(this, "Copy", "file_copy_16px.png", 60);
    m_move = new ZRK_ToolButton(this, "Move", "file_move_16px.png", 60);
    m_delete = new ZRK_ToolButton(this, "Delete", "file_delete_16px.png", 68);
    connect(m_copy, &QToolButton::clicked, this, &ZRK_ClsFilesDlg::CopyFiles);
    connect(m_move, &QToolButton::clicked, this, &ZRK_ClsFilesDlg::MoveFiles);
    connect(m_delete, &QToolButton::clicked, this, &ZRK_ClsFilesDlg::DeleteFiles);
    for (QToolButton* b : {m_copy, m_move, m_delete})
        row->addWidget(b);
    row->addStretch();
    m_close = new ZRK_ToolButton(this, "Close", nullptr, 60);
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
    row->addWidget(m_close);
    m_layout->addLayout(row);

    setMinimumSize(640, 320);
    resize(640, 320);
    WPQ_DialogGeometry::Keep(this, "ZRK_ClsFilesDlg");
}

ZRK_ClsFilesDlg::~ZRK_ClsFilesDlg() = default;

// Finds a button by its visible label, compared exactly and with case, so changing a label also
// changes what callers must pass. Gives null when no label matches.
QToolButton* ZRK_ClsFilesDlg::GetButton(const char* text) const
{
    for (QToolButton* b : {m_save, m_copy, m_move, m_delete, m_close})
        if (b && b->text() == QString(text)) return b;
    return nullptr;
}

// Reads back the pointer that UpdateFiles stored in column 0. A null row gives null. The row holds
// only the address, so the result is usable only while the record itself exists.
tagZRK_CLS_FILE* ZRK_ClsFilesDlg::RecordOf(const QTreeWidgetItem* row)
{
    return row ? static_cast<tagZRK_CLS_FILE*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Fills the table first, then moves the focus to Close, so that Enter closes the dialog unless the
// user has moved to another button.
int ZRK_ClsFilesDlg::FillDialog()
{
    UpdateFiles();
    m_close->setFocus(Qt::OtherFocusReason);
    return 1;
}

// A record without a user name shows "NA"; the modification time is not used in its place, as the
// header says "User Name" for the whole column.
QString ZRK_ClsFilesDlg::SecondColumn(const tagZRK_CLS_FILE* file) const
{
    if (m_showUsers) return file->userName ? QString::fromUtf8(file->userName) : QString("NA");
    char text[ZRK_NAME_SIZE];
    ZRK_FormatAbsTime(file->fileDate.modificationTime, text, sizeof text);
    return QString::fromUtf8(text);
}

// Rebuilds the table from the list, walking from the tail backwards, so the last list entry
// becomes the top row. Clearing deletes the old rows, and any row pointer kept from before a call
// is invalid after it. A null list leaves the table empty and still returns 1.
int ZRK_ClsFilesDlg::UpdateFiles()
{
    m_view->clear();
    if (!m_list) return 1;
    // One icon per kind of file, shared by the rows.
    std::unordered_map<const ZRK_Pixmap*, QIcon> icons;
    const QIcon anyFile = WPQ_Style::Icon("file_16px.png");
    QList<QTreeWidgetItem*> rows;
    for (auto* item = m_list->GetTail(); item; item = item->GetPrev()) {
        tagZRK_CLS_FILE* file = item->GetValue();
        // Created without a parent and collected first, so the view takes all rows in one
        // insertion and owns them from then on.
        auto* row = new QTreeWidgetItem();
        ZRK_Pixmap* picture = nullptr;
        if (m_pixmaps && m_pixmaps->CreateFileTypeIconSmall(file->fileName, &picture)) {
            // The key is the picture's address: when two files get the same picture, the second
            // finds the icon and skips the image conversion. The map ends with this call, but the
            // rows keep their icons because QIcon shares its data by reference.
            auto found = icons.find(picture);
            if (found == icons.end())
                found = icons.emplace(picture, QIcon(QPixmap::fromImage(picture->GetImage()))).first;
            row->setIcon(0, found->second);
        } else {
            row->setIcon(0, anyFile);
        }
        row->setText(1, QString::fromUtf8(file->fileName));
        row->setText(2, SecondColumn(file));
        char size[ZRK_NAME_SIZE];
        ZRK_FormatSize(file->size, size, sizeof size);
        row->setText(3, QString::fromUtf8(size));
        // Stored as a number under the delegate's own role and not as text, since the delegate set
        // for column 4 draws it.
        row->setData(4, WPQ_PercentDelegate::kPercentRole, m_list->GetPercent(file->size));
        // Column and role must match those in RecordOf, or the row can no longer be traced to its
        // record.
        row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(file));
        rows.append(row);
    }
    m_view->addTopLevelItems(rows);
    return 1;
}

// Keys that HandleEnter does not take go on to QDialog, which among other things closes the dialog
// on Escape.
void ZRK_ClsFilesDlg::keyPressEvent(QKeyEvent* event)
{
    // The buttons are tool buttons: Enter presses the focused one, else Close.
    if (!WPQ_DialogKit::HandleEnter(event, m_close)) QDialog::keyPressEvent(event);
}
