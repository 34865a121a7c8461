#pragma once
// What the inputs and the labels selection dialogs share (they are twins):
// a checkable list of the entries of a report view (inputs: the disks and
// directories; labels: the report labels), each with the number of reports
// behind it, whose check boxes write the entries' Selected flags at once.
// There is no cancel: what was changed stays in the entries however the
// dialog ends. "Close" and the window's close button end it only while at
// least one entry is selected (or there is none); Escape ends it anyway.
//
// The member names are those of the inputs dialog with "Entries" for
// "Inputs": EntryClicked is also InputClicked (LabelClicked), EntrySelected
// InputSelected (LabelSelected), SelectEntries SelectInputs (SelectLabels),
// UnselectEntries, SelectAllEntries and UnselectAllEntries likewise, and
// FillEntriesView is FillInputsView.
//
// Use: construct on the caller's stack with the view's list
// (ZRK_ClsReportView::GetInputs or GetLabels), FillDialog, exec, destroy.
// The list is borrowed and must outlive the dialog. GUI thread only.
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "reports/ZRK_ClsCheckRows.h"
#include "session/ZRK_ClsListView.h"
#include "widgets/ZRK_ToolButton.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

// The texts that tell the twins apart.
struct ZRK_ClsEntriesTexts {
    const char* title;
    const char* header;    // of the text column
    const char* icon;      // of every row
    const char* selectOne; // the menu entries
    const char* unselectOne;
    const char* selectAll;
    const char* unselectAll;
    const char* checkMessage; // when nothing is selected
};

// The text an entry shows.
inline const char* ZRK_EntryText(const tagZRK_CLS_INPUT_INFO* entry)
{
    return entry->Description;
}
inline const char* ZRK_EntryText(const tagZRK_CLS_LABEL_INFO* entry)
{
    return entry->Value;
}

template <class Entry, class View> class ZRK_ClsEntriesDlg : public QDialog
{
  public:
    ZRK_ClsEntriesDlg(QWidget* parent, ZRK_List<Entry*>* entries, const ZRK_ClsEntriesTexts& texts)
        : QDialog(parent), m_entries(entries), m_texts(texts)
    {
        setWindowTitle(texts.title);
        m_mainLayout = new QVBoxLayout(this);
        m_view = new View(this, [this](QContextMenuEvent* event) { ContextMenuEvent(event); });
        m_view->SetColumns({{"", 24}, {"", 24}, {texts.header, 280}, {"Reports", 60}});
        QObject::connect(m_view, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsEntriesDlg::EntryClicked);
        QObject::connect(m_view, &QTreeWidget::itemClicked, this, &ZRK_ClsEntriesDlg::EntrySelected);
        m_mainLayout->addWidget(m_view);
        m_buttonRow = new QHBoxLayout;
        m_selectAll = new ZRK_ToolButton(this, "Select All", "select_16px.png", 80);
        m_unselectAll = new ZRK_ToolButton(this, "Unselect All", nullptr, 80);
        m_close = new ZRK_ToolButton(this, "Close", nullptr, 60);
        QObject::connect(m_selectAll, &QToolButton::clicked, this, &ZRK_ClsEntriesDlg::SelectAllEntries);
        QObject::connect(m_unselectAll, &QToolButton::clicked, this, &ZRK_ClsEntriesDlg::UnselectAllEntries);
        QObject::connect(m_close, &QToolButton::clicked, this, &ZRK_ClsEntriesDlg::CloseDialog);
        m_buttonRow->addWidget(m_selectAll);
        m_buttonRow->addWidget(m_unselectAll);
        m_buttonRow->addStretch(1);
        m_buttonRow->addWidget(m_close);
        m_mainLayout->addLayout(m_buttonRow);
        m_close->setFocus(Qt::OtherFocusReason);
        setFixedSize(440, 222);
    }

    // Fills the list from the entries. 1.
    int FillDialog() { return FillEntriesView(); }
    int FillEntriesView()
    {
        ZRK_ClsCheckRows::FillRows(m_view, m_entries, [this](QTreeWidgetItem* row, Entry* entry) {
            row->setIcon(1, WPQ_Style::Icon(m_texts.icon));
            row->setText(2, QString::fromUtf8(ZRK_EntryText(entry)));
            row->setText(3, QString::number(entry->Reports));
        });
        return 1;
    }
    // The number of selected entries.
    uint32_t GetSelectedCount() const { return ZRK_ClsCheckRows::CountOn(m_entries); }
    // 1 when the dialog may end: no rows, or an entry selected; else the
    // check message and 0.
    int CheckSelection()
    {
        if (m_view->topLevelItemCount() == 0 || GetSelectedCount() > 0) return 1;
        WPQ_Prompter::Information(this, m_texts.checkMessage);
        return 0;
    }

    // Double click: toggles the current row when it is selected.
    void EntryClicked(QTreeWidgetItem*, int)
    {
        ZRK_ClsCheckRows::Toggle(m_entries, ZRK_ClsCheckRows::CurrentRow(m_view));
    }
    // Click: toggles the row when it is selected and column 0 was clicked.
    void EntrySelected(QTreeWidgetItem* item, int column)
    {
        ZRK_ClsCheckRows::Toggle(m_entries, ZRK_ClsCheckRows::ClickedRow(item, column));
    }
    void SelectEntries() { ZRK_ClsCheckRows::SetRows(m_view, m_entries, 1, 0); }
    void UnselectEntries() { ZRK_ClsCheckRows::SetRows(m_view, m_entries, 0, 0); }
    void SelectAllEntries() { ZRK_ClsCheckRows::SetRows(m_view, m_entries, 1, 1); }
    void UnselectAllEntries() { ZRK_ClsCheckRows::SetRows(m_view, m_entries, 0, 1); }
    void CloseDialog()
    {
        if (CheckSelection()) accept();
    }

    View* GetView() const { return m_view; }
    QToolButton* GetSelectAllButton() const { return m_selectAll; }
    QToolButton* GetUnselectAllButton() const { return m_unselectAll; }
    QToolButton* GetCloseButton() const { return m_close; }

    // Right click in the list.
    void ContextMenuEvent(QContextMenuEvent* event)
    {
        QMenu menu(this);
        menu.addAction(m_texts.selectOne, this, &ZRK_ClsEntriesDlg::SelectEntries);
        menu.addAction(m_texts.unselectOne, this, &ZRK_ClsEntriesDlg::UnselectEntries);
        menu.addSeparator();
        menu.addAction(m_texts.selectAll, this, &ZRK_ClsEntriesDlg::SelectAllEntries);
        menu.addAction(m_texts.unselectAll, this, &ZRK_ClsEntriesDlg::UnselectAllEntries);
        menu.exec(event->globalPos());
    }

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (CheckSelection())
            event->accept();
        else
            event->ignore();
    }

  private:
    ZRK_List<Entry*>* m_entries;
    ZRK_ClsEntriesTexts m_texts;
    QVBoxLayout* m_mainLayout;
    QHBoxLayout* m_buttonRow;
    View* m_view;
    ZRK_ToolButton* m_selectAll;
    ZRK_ToolButton* m_unselectAll;
    ZRK_ToolButton* m_close;
};
