/*
 * Shows the files a search found beside a breakdown of them by category. UpdateDialog fills the
 * file list from the report's pool, sets the status line and then calls UpdateCategories, which
 * also runs whenever another mode is picked and classifies the same report anew. The file rows
 * carry the raw path and size as item data; sorting, copying, opening and the properties dialog
 * work from these rather than from the shown texts.
 */
#include "dialogs/ZRK_SearchResultsDlg.h"

#include "ZRK_Format.h"
#include "ZRK_Shell.h"
#include "analysis/ZRK_SearchClassifier.h"
#include "analysis/ZRK_SearchFilePool.h"
#include "analysis/ZRK_SearchReport.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "report/ZRK_UserInfo.h"
#include "widgets/WPQ_PercentBar.h"
#include "widgets/ZRK_StatusLabel.h"
#include "window/WPQ_MainWindow.h"
#include "writers/WPQ_ReportModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cinttypes>

using namespace WPQ_DialogKit;

namespace
{

// The path is kept on column 0 and the size on column 2. Both use the same role number, which does
// not clash because item data is stored per column.
constexpr int kPathRole = Qt::UserRole;

// A result row whose Size column sorts by bytes. Compared as text, "9 KB" would rank above "10
// MB". The other columns keep the text order of the base class.
class SizeItem : public QTreeWidgetItem
{
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item that is not in a tree has no sort column; column 0 is then used.
        int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 2) return data(2, Qt::UserRole).toULongLong() < other.data(2, Qt::UserRole).toULongLong();
        return QTreeWidgetItem::operator<(other);
    }
};

} // namespace

ZRK_SearchResultsDlg::ZRK_SearchResultsDlg(WPQ_MainWindow* window, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                           ZRK_ConfigObj* options, ZRK_SearchReport* report,
                                           ZRK_SearchRuleSet* customRules)
    : QDialog(window), m_config(config), m_userConfig(userConfig), m_options(options), m_report(report),
      m_customRules(customRules)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    QVBoxLayout* layout = NewFrame(this, "Search Results", "search_16px.png");
    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    layout->addWidget(m_status);
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* modeRow = new QHBoxLayout();
    modeRow->addWidget(new QLabel("Categorize by:", left));
    m_mode = new QComboBox(left);
    // The codes are passed on to UpdateCategories as they are, where 13 gets extra preparation.
    // The first entry is the mode in effect when the dialog opens.
    const std::pair<const char*, uint32_t> modes[] = {
        {"File Extension", 0},     {"File Size", 2},      {"File Owner", 3},      {"Modification Time", 5},
        {"Modification Year", 18}, {"Top Directory", 16}, {"File Attribute", 15}, {"Custom Filters", 13},
    };
    for (const auto& [name, mode] : modes)
        AddCode(m_mode, name, mode);
    modeRow->addWidget(m_mode, 1);
    leftLayout->addLayout(modeRow);
    m_categories = NewList(left, {"Category", "Files", "Space", "Share"}, false);
    // The share bars are drawn 100 pixels wide and shown as decorations, which Qt limits to the
    // icon size. The fixed width of 108 for the last column leaves them a small margin.
    m_categories->setIconSize(QSize(100, 14));
    m_categories->header()->setStretchLastSection(false);
    m_categories->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_categories->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_categories->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_categories->header()->setSectionResizeMode(3, QHeaderView::Fixed);
    m_categories->setColumnWidth(3, 108);
    leftLayout->addWidget(m_categories, 1);
    m_results = NewList(split, {"Name", "Folder", "Size", "Modified", "Owner"}, true);
    m_results->setColumnWidth(0, 160);
    m_results->setColumnWidth(1, 170);
    m_results->setColumnWidth(2, 80);
    m_results->setColumnWidth(3, 150);
    m_results->setSortingEnabled(true);
    m_results->setContextMenuPolicy(Qt::CustomContextMenu);
    split->addWidget(left);
    split->addWidget(m_results);
    split->setStretchFactor(1, 2);
    split->setSizes({440, 640});
    layout->addWidget(split, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
    copy->setIcon(WPQ_Style::Icon("copy_16px.png"));
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(GetSelectedText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Connected after the modes were added, so that filling the box does not start a
    // classification before the dialog is complete.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { UpdateCategories(CurrentCode(m_mode)); });
    connect(m_results, &QTreeWidget::customContextMenuRequested, this, &ZRK_SearchResultsDlg::ContextMenu);
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(0); });
    resize(1100, 620);
}

ZRK_SearchResultsDlg::~ZRK_SearchResultsDlg() = default;

int ZRK_SearchResultsDlg::UpdateDialog()
{
    m_results->clear();
    ZRK_SearchFilePool* pool = m_report ? m_report->GetFilePool() : nullptr;
    const uint32_t count = pool ? pool->GetResultCount() : 0;
    // Returns 0 without a report, a pool or a result. The file list is then empty, and the status
    // line and the categories are set only beyond this point.
    if (!count) return 0;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(int(count));
    QIcon fileIcon = WPQ_Style::Icon("file_16px.png");
    char size[260];
    for (uint32_t i = 0; i < count; ++i) {
        tagZRK_SEARCH_FILE* r = nullptr;
        if (!pool->GetFile(i, &r)) continue;
        const char* dir = m_report->GetResultDir(r);
        auto* row = new SizeItem();
        row->setIcon(0, fileIcon);
        // The name is taken by its length, so it does not have to end in a null byte.
        row->setText(0, QString::fromUtf8(r->fileName, int(r->nameLength)));
        row->setText(1, Text(dir));
        ZRK_FormatSize(r->size, size, sizeof size);
        row->setText(2, QString::fromUtf8(size));
        // The exact byte count beside the formatted text; SizeItem sorts by it and GetSelectedText
        // copies it.
        row->setData(2, Qt::UserRole, QVariant::fromValue<qulonglong>(r->size));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(3, QString::fromStdString(WPQ_ReportModel::FormatTime(r->fileDate.modificationTime)));
        ZRK_UserInfo* user = nullptr;
        // The owner stays blank for user id 0 and for an id the user list does not know.
        if (r->userId && m_report->GetUserList()->GetUserInfo(r->userId, &user))
            row->setText(4, Text(user->GetUserName()));
        // Adds a slash only where the folder lacks one: "/data" and "a.txt" give "/data/a.txt",
        // "/" and "a.txt" give "/a.txt". The path is kept as bytes because a file name need not be
        // valid UTF-8, and a round trip through QString could change it so that the file is not
        // found.
        QByteArray path = QByteArray(dir ? dir : "") + (dir && *dir && dir[strlen(dir) - 1] != '/' ? "/" : "") +
                          QByteArray(r->fileName, int(r->nameLength));
        row->setData(0, kPathRole, path);
        rows.append(row);
    }
    m_results->addTopLevelItems(rows);
    // Largest files first, by the byte counts that SizeItem compares.
    m_results->sortByColumn(2, Qt::DescendingOrder);
    char total[260];
    ZRK_FormatSize(m_report->GetResultSpace(), total, sizeof total);
    // One result reads "1 File Found, " and three read "3 Files Found, ", each followed by the
    // total size.
    m_status->SetStatusString(ZRK_StatusLabel::kDone,
                              QString("%1 File%2 Found, %3")
                                  .arg(count)
                                  .arg(count == 1 ? "" : "s")
                                  .arg(QString::fromUtf8(total))
                                  .toUtf8()
                                  .constData(),
                              0);
    // The categories follow the mode that is selected now, so a refresh keeps the user's choice.
    UpdateCategories(CurrentCode(m_mode));
    return 1;
}

int ZRK_SearchResultsDlg::UpdateCategories(uint32_t mode)
{
    m_categories->clear();
    ZRK_SearchClassifier classifier(m_config, m_userConfig, m_options, m_customRules);
    // The custom rules have to be loaded before the classification. If that fails, the category
    // list stays empty, as it was cleared above.
    if (mode == 13 && !classifier.InitCustomRules()) return 0;
    if (!m_report || !classifier.DoClassify(m_report, mode)) return 0;
    uint32_t n = 0;
    // This frees the array of pointers and not the categories it points to. The rows copy what
    // they need while the classifier still exists, so nothing here may be kept after the method
    // returns.
    std::unique_ptr<tagZRK_CLS_CATEGORY*[]> all(classifier.GetCategoryArray(&n));
    if (!all) return 0;
    ZRK_SortCategories(all.get(), n, 0);
    const uint64_t total = classifier.GetTotalSpace();
    char size[260];
    for (uint32_t i = 0; i < n; ++i) {
        // Creating the row with the tree as its parent appends it at once, in the order the sort
        // has just produced.
        auto* row = new QTreeWidgetItem(m_categories);
        row->setText(0, Text(all[i]->name));
        row->setText(1, QString::number(all[i]->files));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        ZRK_FormatSize(all[i]->space, size, sizeof size);
        row->setText(2, QString::fromUtf8(size));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // 250 of 1000 bytes give 25.0. A total of 0, as with nothing but empty files, gives 0
        // instead of a division by zero.
        double share = total ? 100.0 * double(all[i]->space) / double(total) : 0.0;
        row->setData(3, Qt::DecorationRole, WPQ_PercentBar(share, 100, this));
    }
    return 1;
}

QStringList ZRK_SearchResultsDlg::GetSelectedPaths() const
{
    QStringList paths;
    for (QTreeWidgetItem* row : m_results->selectedItems())
        paths << QString::fromUtf8(row->data(0, kPathRole).toByteArray());
    return paths;
}

// One line per selected row, with name, folder, size, time and owner between tabs. The size is the
// plain byte count, such as 2048, so that it can be calculated with where it is pasted.
QString ZRK_SearchResultsDlg::GetSelectedText() const
{
    QString text;
    for (QTreeWidgetItem* row : m_results->selectedItems())
        text += row->text(0) + "\t" + row->text(1) + "\t" + QString::number(row->data(2, Qt::UserRole).toULongLong()) +
                "\t" + row->text(3) + "\t" + row->text(4) + "\n";
    return text;
}

// With folder 0 the file is opened and its folder passed along; otherwise the folder itself is
// opened. With several rows selected, just the first one counts.
void ZRK_SearchResultsDlg::OpenSelected(int folder)
{
    QList<QTreeWidgetItem*> rows = m_results->selectedItems();
    if (rows.isEmpty()) return;
    // Local copies keep the bytes alive for the constData pointers used in the call below.
    QByteArray path = rows.first()->data(0, kPathRole).toByteArray();
    QByteArray dir = rows.first()->text(1).toUtf8();
    if (!ZRK_ShellExecute(folder ? dir.constData() : path.constData(), folder ? nullptr : dir.constData()))
        WPQ_Prompter::Information(this, "No application assosiated with this file type.");
}

void ZRK_SearchResultsDlg::ShowProperties()
{
    QList<QTreeWidgetItem*> rows = m_results->selectedItems();
    if (rows.isEmpty()) return;
    ZRK_FilePropDlg properties(this);
    // The properties open for the first selected row, and not at all if the dialog cannot be set
    // up for that path.
    if (properties.Init(rows.first()->data(0, kPathRole).toByteArray().constData(), 0)) properties.exec();
}

void ZRK_SearchResultsDlg::ContextMenu(const QPoint& position)
{
    // The actions all work on the selection, so without one there is no menu.
    if (m_results->selectedItems().isEmpty()) return;
    QMenu menu(this);
    menu.addAction("Open File ...", this, [this] { OpenSelected(0); });
    menu.addAction(WPQ_Style::Icon("dir_16px.png"), "Open File Location ...", this, [this] { OpenSelected(1); });
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Properties ...", this, &ZRK_SearchResultsDlg::ShowProperties);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("copy_16px.png"), "Copy", this,
                   [this] { QApplication::clipboard()->setText(GetSelectedText()); });
    // Qt gives the position relative to the viewport, not to the whole widget with its header, so
    // it is mapped from there. exec returns after the menu has closed, which lets the menu live on
    // the stack.
    menu.exec(m_results->viewport()->mapToGlobal(position));
}
