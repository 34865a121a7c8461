// The categories pane of a results pane: the bar (mode box, state, progress,
// the clear-filter button), the runs of the categories classifier over the
// level shown, the category rows and their context menu.
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "report/ZRK_ClsReport.h"
#include "results/ZRK_FilterView.h"
#include "widgets/WPQ_PercentBar.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace
{

// File-type icons are looked up for the first rows of a fill only.
const uint32_t kIconRows = 100;

// The height of a row of the categories bar.
const int kBarRowHeight = 24;

QFrame* NewSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(18);
    return line;
}

// The row icon of a mode when no file-type icon applies.
const char* ModeIcon(uint32_t mode, const char* other)
{
    switch (mode) {
    case 2: return ":/images/size_16px.png";
    case 3: return ":/images/user_16px.png";
    case 4:
    case 5:
    case 6:
    case 21:
    case 22:
    case 23: return ":/images/time_16px.png";
    case 7:
    case 8:
    case 9: return ":/images/date_16px.png";
    case 13: return ":/images/profile_16px.png";
    case 15: return ":/images/attr_16px.png";
    case 16: return ":/images/folder_16px.png";
    case 17:
    case 18:
    case 19: return ":/images/year_16px.png";
    default: return other;
    }
}

} // namespace

int ZRK_ClsResultsPane::CreateFilterPane()
{
    m_filterPane = new QFrame(m_splitter);
    m_filterPane->setFixedHeight(kBarRowHeight);
    // Two groups side by side, the state's taking the room to spare; on a
    // pane too narrow for both the state's group goes below the box
    // (FitCategoriesBar).
    m_filterBar = new QBoxLayout(QBoxLayout::LeftToRight, m_filterPane);
    m_filterBar->setSpacing(0);
    m_filterBar->setContentsMargins(0, 0, 0, 0);
    m_modeGroup = new QBoxLayout(QBoxLayout::LeftToRight);
    m_modeGroup->setSpacing(0);
    m_stateGroup = new QBoxLayout(QBoxLayout::LeftToRight);
    m_stateGroup->setSpacing(0);
    m_filterBar->addLayout(m_modeGroup, 0);
    m_filterBar->addLayout(m_stateGroup, 1);

    m_modeBox = new QComboBox(m_filterPane);
    m_modeBox->setFixedHeight(22);
    m_modeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const WPQ_CategorizeEntry& entry : m_program.modes)
        m_modeBox->addItem(WPQ_Style::Icon(entry.icon), QString::fromUtf8(entry.text), QVariant(entry.mode));
    m_modeBox->setMaxVisibleItems(20);
    m_modeGroup->addWidget(m_modeBox, 0);
    m_modeGroup->addSpacing(10);
    // Empty in one row (the group is as wide as the box); on a row of its
    // own it keeps the box at its width.
    m_modeGroup->addStretch(1);
    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &ZRK_ClsResultsPane::ClsModeChanged);

    m_stateGroup->addWidget(NewSeparator(m_filterPane), 1);
    m_stateGroup->addSpacing(10);
    m_categoriesStatus = new ZRK_StatusLabel(m_filterPane);
    m_categoriesStatus->setFixedHeight(20);
    // The program's width, wider for a sentence that needs more
    // ("Classification in Progress ..." in the bar's font).
    m_categoriesStatus->SetSingleLine(m_program.categoriesStatusWidth);
    m_categoriesStatus->SetFontSize(11);
    m_categoriesStatus->SetBoldFont(0);
    m_categoriesStatus->SetStatusString(ZRK_StatusLabel::kInfo, "File Categories", 0);
    m_stateGroup->addWidget(m_categoriesStatus, 0, Qt::AlignCenter);
    m_stateGroup->addSpacing(10);
    m_stateGroup->addWidget(NewSeparator(m_filterPane), 1);
    m_stateGroup->addSpacing(10);

    m_progressBar = new QProgressBar(m_filterPane);
    m_progressBar->setFixedHeight(18);
    // The design's 120 pixels where the bar has them, down to 60 (its
    // percentage still whole) where a longer status sentence needs the room.
    m_progressBar->setMinimumWidth(60);
    m_progressBar->setMaximumWidth(120);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->setStyleSheet(WPQ_Style::kProgressIdle);
    m_stateGroup->addWidget(m_progressBar, 0);
    m_stateGroup->addSpacing(4);

    m_clearFilterButton = new QToolButton(m_filterPane);
    m_clearFilterButton->setAutoRaise(true);
    m_clearFilterButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_clearFilterButton->setIconSize(QSize(16, 16));
    m_clearFilterButton->setIcon(WPQ_Style::Icon(":/images/clear_16px.png"));
    m_clearFilterButton->setToolTip("Clear File Filter");
    m_clearFilterButton->setEnabled(false);
    connect(m_clearFilterButton, &QToolButton::clicked, this, &ZRK_ClsResultsPane::ClsClearFilters);
    m_stateGroup->addWidget(m_clearFilterButton, 0);
    m_stateGroup->addSpacing(3);
    // The pane's least width is the bar's in two rows from the start.
    FitCategoriesBar();
    m_filterPane->installEventFilter(this);
    return 1;
}

bool ZRK_ClsResultsPane::eventFilter(QObject* watched, QEvent* event)
{
    // Before the bar's layout places its widgets for the new width or the
    // new least widths.
    if (watched == m_filterPane && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        FitCategoriesBar();
    return QWidget::eventFilter(watched, event);
}

void ZRK_ClsResultsPane::FitCategoriesBar()
{
    // The box is the design's 200 pixels, or its longest entry's width where
    // that needs more, so that any mode chosen reads whole; with the fonts
    // of the shown pane.
    m_modeBox->setMinimumWidth(std::max(200, m_modeBox->minimumSizeHint().width()));
    const int mode = m_modeGroup->minimumSize().width();
    const int state = m_stateGroup->minimumSize().width();
    const bool oneRow = m_filterPane->width() >= mode + state;
    // The pane may be as narrow as the wider group: the bar then takes two
    // rows (the least width of its layout in one row would keep it wide).
    m_filterPane->setMinimumWidth(std::max(mode, state));
    const QBoxLayout::Direction direction = oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_filterBar->direction() == direction) return;
    m_filterBar->setDirection(direction);
    m_filterPane->setFixedHeight(oneRow ? kBarRowHeight : 2 * kBarRowHeight);
}

uint32_t ZRK_ClsResultsPane::ComboMode() const
{
    return m_modeBox->currentData(Qt::UserRole).toUInt();
}

void ZRK_ClsResultsPane::SetCategoriesState(uint32_t kind, const char* text, int busy)
{
    m_categoriesStatus->SetBoldFont(kind != 0);
    m_categoriesStatus->SetStatusString(kind, text, 0);
    m_progressBar->setStyleSheet(busy ? WPQ_Style::kProgressBusy : WPQ_Style::kProgressIdle);
}

void ZRK_ClsResultsPane::StopCategories()
{
    // The rows point into the classifier's table: they go first.
    m_filterView->clear();
    if (m_classifier.GetProcessStatus() != ZRK_STATUS_IDLE) m_classifier.StopProcess();
    m_classifier.ClearAll();
}

void ZRK_ClsResultsPane::HoldCategories()
{
    if (m_classifier.GetProcessStatus() == ZRK_STATUS_RUNNING) m_classifier.StopProcess();
}

int ZRK_ClsResultsPane::UpdateCategories()
{
    const uint32_t mode = ComboMode();
    StopCategories();
    SetCategoriesState(4, "Updating File Categories ...", 1);
    m_progressBar->setValue(0);
    // The custom lists may have been edited since the last run.
    if (mode == 13 && !m_classifier.InitCustomRules()) return 0;
    return m_classifier.ClassifyModule(m_report, m_level.Group(), m_level.Class(), mode, 0) ? 1 : 0;
}

int ZRK_ClsResultsPane::UpdateProgress()
{
    m_progressBar->setValue(int(m_classifier.GetProgress()));
    return 1;
}

int ZRK_ClsResultsPane::ResetCategories()
{
    StopCategories();
    SetCategoriesState(0, "File Categories", 0);
    m_progressBar->setValue(0);
    m_level.SetFilter(0);
    m_clearFilterButton->setEnabled(false);
    return 1;
}

int ZRK_ClsResultsPane::FinishCategories()
{
    m_classifier.StopProcess();
    RefillCategories();
    SetCategoriesState(0, "File Categories", 0);
    m_progressBar->setValue(100);
    return 1;
}

int ZRK_ClsResultsPane::RefillCategories()
{
    m_filterView->clear();
    return m_classifier.GetCatCount() > 0 ? FillCategories() : 1;
}

int ZRK_ClsResultsPane::FillCategories()
{
    uint32_t count = 0;
    std::unique_ptr<tagZRK_CLS_CATEGORY*[]> all(m_classifier.GetCategoryArray(&count));
    if (!all) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc category list");
        return 0;
    }
    ZRK_SortCategories(all.get(), count, m_sortingCode);
    const uint64_t base = m_classifier.GetTotalSpace();
    const uint32_t mode = m_classifier.GetClsMode();
    const QIcon modeIcon = WPQ_Style::Icon(ModeIcon(mode, m_program.otherModeIcon));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(int(count));
    for (uint32_t i = 0; i < count; ++i) {
        const tagZRK_CLS_CATEGORY* c = all[i];
        auto* row = new QTreeWidgetItem(int(WPQ_ClsRowKind::Group));
        QIcon icon = modeIcon;
        ZRK_Pixmap* picture = nullptr;
        if (c->key && i < kIconRows) {
            // The factory knows a type by its name: a name of that extension.
            std::string name = std::string("file.") + c->key;
            for (char& ch : name)
                ch = char(tolower(static_cast<unsigned char>(ch)));
            if (m_pixmapFactory->CreateFileTypeIconSmall(name.c_str(), &picture) && picture)
                icon = QIcon(QPixmap::fromImage(picture->GetImage()));
        }
        row->setIcon(0, icon);
        row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(const_cast<tagZRK_CLS_CATEGORY*>(c)));
        SetRowTexts(row, c->name, c->files, c->space, base);
        rows.append(row);
    }
    m_filterView->addTopLevelItems(rows);
    return 1;
}

void ZRK_ClsResultsPane::SetRowTexts(QTreeWidgetItem* row, const char* name, uint32_t files, uint64_t space,
                                     uint64_t base) const
{
    char text[64];
    row->setText(1, QString::fromUtf8(name ? name : ""));
    ZRK_Format(text, sizeof text, "%lu", (unsigned long)files);
    row->setText(2, QString::fromUtf8(text));
    ZRK_FormatSize(space, text, sizeof text);
    row->setText(3, QString::fromUtf8(text));
    row->setData(4, WPQ_PercentDelegate::kPercentRole, WPQ_Share(space, base));
}

int ZRK_ClsResultsPane::MarkSelectedCategories()
{
    for (int i = 0; i < m_filterView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_filterView->topLevelItem(i);
        auto* c = static_cast<tagZRK_CLS_CATEGORY*>(row->data(0, Qt::UserRole).value<void*>());
        if (c) c->selected = row->isSelected() ? 1 : 0;
    }
    return 1;
}

int ZRK_ClsResultsPane::ClearCategoryMarks()
{
    for (int i = 0; i < m_filterView->topLevelItemCount(); ++i) {
        auto* c =
            static_cast<tagZRK_CLS_CATEGORY*>(m_filterView->topLevelItem(i)->data(0, Qt::UserRole).value<void*>());
        if (c) c->selected = 0;
    }
    return 1;
}

int ZRK_ClsResultsPane::FilterViewContextMenu(QContextMenuEvent* event)
{
    const uint32_t mode = ComboMode();
    const bool any = m_classifier.GetTotalFiles() > 0;
    QMenu menu(this);
    QAction* batch = menu.addAction(WPQ_Style::Icon(":/images/folder_16px.png"), "Export Reports ...", this,
                                    &ZRK_ClsResultsPane::BatchExportReports);
    batch->setEnabled(any);
    menu.addSeparator();
    QMenu* exports = menu.addMenu(WPQ_Style::Icon(":/images/save_16px.png"), "Export Categories");
    exports->setEnabled(any);
    exports->addAction(WPQ_Style::Icon(":/images/file_html_16px.png"), "To HTML Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesHtml);
    exports->addAction(WPQ_Style::Icon(":/images/file_pdf_16px.png"), "To PDF Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesPdf);
    exports->addAction(WPQ_Style::Icon(":/images/file_excel_16px.png"), "To Excel Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesExcel);
    exports->addAction(WPQ_Style::Icon(":/images/file_text_16px.png"), "To Text Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesText);
    exports->addAction(WPQ_Style::Icon(":/images/file_csv_16px.png"), "To CSV Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesCsv);
    exports->addAction(WPQ_Style::Icon(":/images/file_xml_16px.png"), "To XML Report ...", this,
                       &ZRK_ClsResultsPane::ClsExportCategoriesXml);
    exports->addSeparator();
    exports->addAction(WPQ_Style::Icon(":/images/database_16px.png"), "To SQL Database ...", this,
                       &ZRK_ClsResultsPane::ClsExportToDatabase);
    exports->addAction("Copy To Clipboard", this, &ZRK_ClsResultsPane::ClsCopyToClipboard);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon(m_program.applyFiltersIcon), "Apply Selected Filters ...", this,
                   &ZRK_ClsResultsPane::ClsSetFilters)
        ->setEnabled(any);
    menu.addAction(WPQ_Style::Icon(":/images/clear_16px.png"), "Clear Selected Filters", this,
                   &ZRK_ClsResultsPane::ClsClearFilters)
        ->setEnabled(m_level.IsFilterActive() != 0);
    if (mode == 13) {
        menu.addSeparator();
        menu.addAction(WPQ_Style::Icon(":/images/options_16px.png"), "Edit Custom Filters ...", this,
                       &ZRK_ClsResultsPane::ClsEditFilters);
    }
    menu.exec(event->globalPos());
    return 1;
}

int ZRK_ClsResultsPane::FilterViewKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_level.IsFilterActive() && m_program.escapeClearsFilter)
            ClsClearFilters();
        else
            m_filterView->clearSelection();
        return 1;
    }
    return m_program.categoriesKeyboard ? 0 : 1;
}

void ZRK_ClsResultsPane::ClsModeChanged(int)
{
    const uint32_t mode = ComboMode();
    ResetCategories();
    if (mode == 3 && !m_report->GetShowUsers()) {
        if (m_program.noUserNamesWarning)
            WPQ_Prompter::Warning(Dialogs(), m_program.noUserNamesText);
        else
            WPQ_Prompter::Information(Dialogs(), m_program.noUserNamesText);
    }
    UpdateItemList(1);
    UpdateStatusLine();
}
