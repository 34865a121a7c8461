/*
 * Builds the options window from independent pages and passes each request on to them. AddTab
 * registers a page in the stack, in m_pages and as a tree row, and the shared name links the row
 * to its page. Filling, checking and writing walk m_pages in the order of the AddTab calls; the
 * dialog itself holds no command values. Accept closes the window only when no page refuses, and
 * writing is left to a later UpdateCommand call.
 */
#include "options/ZRK_ClsCommandDlg.h"

#include "base/WPQ_DialogGeometry.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "options/ZRK_ClsCommandTabA.h"
#include "options/ZRK_ClsCommandTabE.h"
#include "options/ZRK_ClsCommandTabO.h"
#include "options/ZRK_ClsCommandTabP.h"
#include "options/ZRK_ClsCommandTabR.h"
#include "options/ZRK_ClsPageKit.h"
#include "widgets/WPQ_ButtonRow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

ZRK_ClsCommandDlg::ZRK_ClsCommandDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                     ZRK_ConfigObj* options, ZRK_ClsCommand* command)
    : QDialog(parent), m_config(config), m_userConfig(userConfig)
{
    setModal(true);
    setWindowTitle("File Classification Options");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    layout->addLayout(row, 1);

    m_tree = ZRK_ClsPageKit::NewRows(this, {"", "Tab Name"}, {36, 60});
    m_tree->setStyleSheet(WPQ_Style::kCommandListSelection);
    m_tree->setFixedWidth(120);
    m_tree->setIconSize(QSize(32, 32));
    m_tree->setHeaderHidden(true);
    row->addWidget(m_tree, 0);
    row->addSpacing(10);
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_stack, 1);

    // The call order fixes the order of the rows and also the order in which pages are checked and
    // written.
    AddTab(new ZRK_ClsCommandTabO(m_stack, config, userConfig), ":/images/options_32px.png", "General");
    AddTab(new ZRK_ClsCommandTabP(m_stack, config, userConfig), ":/images/advanced_options_32px.png", "Advanced");
    // This page takes the command's rule list at construction, while the others first see the
    // command in FillDialog, so command must already be valid here.
    AddTab(new ZRK_ClsCommandTabR(m_stack, config, userConfig, options, command->GetSearchRules()),
           ":/images/select_32px.png", "Rules");
    AddTab(new ZRK_ClsCommandTabE(m_stack, config), ":/images/exclude_32px.png", "Exclude");
    AddTab(new ZRK_ClsCommandTabA(m_stack, config, userConfig), ":/images/action_32px.png", "Actions");

    WPQ_DialogKit::AddLine(this, layout, 10);
    WPQ_ButtonRow buttons(this, layout);
    buttons.AddStretch();
    m_ok = buttons.Add("Ok", nullptr, 60, this, &ZRK_ClsCommandDlg::Accept);
    WPQ_DialogKit::SetDefaultButton(this, m_ok);
    m_cancel = buttons.Add("Cancel", nullptr, 60, this, &QDialog::reject);

    // Connected after the pages are added, so the selection AddTab makes for the first row does
    // not run TabSelected; the stack shows its first widget unasked.
    connect(m_tree, &QTreeWidget::itemClicked, this, &ZRK_ClsCommandDlg::TabSelected);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsCommandDlg::TabSelected);
    // The keyboard moves through the pages as the mouse does.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { TabSelected(item, 0); });

    // The design's 560 x 260 at the least; larger where the desktop's fonts
    // need more room, so that no text of a page is cut.
    setMinimumSize(QSize(560, 260).expandedTo(minimumSizeHint()));
    // expandedTo takes the larger value in each dimension: a hint of 600 x 240 gives 600 x 260.
    resize(QSize(560, 260).expandedTo(sizeHint()));
    WPQ_DialogGeometry::Keep(this, "ZRK_ClsCommandDlg");
    m_tree->setFocus(Qt::OtherFocusReason);
}

ZRK_ClsCommandDlg::~ZRK_ClsCommandDlg() = default;

int ZRK_ClsCommandDlg::AddTab(ZRK_ClsCommandTab* page, const char* iconPath, const char* name)
{
    m_stack->addWidget(page);
    // TabSelected finds the page again through the row's text, so list entry and row need the same
    // name, unique among the pages.
    m_pages.AddItemToTail(page, name);
    auto* row = new QTreeWidgetItem(m_tree);
    row->setIcon(0, WPQ_Style::Icon(WPQ_Style::BareName(iconPath)));
    row->setText(1, QString::fromUtf8(name));
    // The count includes the row just made, so 1 means the first page.
    if (m_tree->topLevelItemCount() == 1) {
        row->setSelected(true);
        m_tree->setCurrentItem(row);
    }
    return 1;
}

ZRK_ClsCommandTab* ZRK_ClsCommandDlg::GetTab(const char* name) const
{
    ZRK_ClsCommandTab* page = nullptr;
    return m_pages.GetItem(name, &page) ? page : nullptr;
}

int ZRK_ClsCommandDlg::FillDialog(ZRK_ClsCommand* command)
{
    for (auto* item = m_pages.GetHead(); item; item = item->GetNext())
        item->GetValue()->FillTab(command);
    return 1;
}

int ZRK_ClsCommandDlg::UpdateCommand(ZRK_ClsCommand* command)
{
    // A failing page turns the result to 0 but the rest still write: 1, 0, 1 gives 1 & 0 & 1 = 0.
    // The bitwise and needs pages to return exactly 1 for success, since 1 & 2 is 0.
    int written = 1;
    for (auto* item = m_pages.GetHead(); item; item = item->GetNext())
        written &= item->GetValue()->UpdateCommand(command);
    return written;
}

void ZRK_ClsCommandDlg::TabSelected(QTreeWidgetItem*, int)
{
    // The current row is read instead of the argument, so a click, a double click and a keyboard
    // move take the same path.
    QTreeWidgetItem* row = m_tree->currentItem();
    if (!row || !row->isSelected()) return;
    QByteArray name = row->text(1).toUtf8();
    if (ZRK_ClsCommandTab* page = GetTab(name.constData())) m_stack->setCurrentWidget(page);
}

void ZRK_ClsCommandDlg::Accept()
{
    for (auto* item = m_pages.GetHead(); item; item = item->GetNext())
        if (!item->GetValue()->Validate()) {
            // The refusing page is brought to the front, so the user sees the fields its message
            // is about; later pages are not asked.
            m_stack->setCurrentWidget(item->GetValue());
            return;
        }
    accept();
}
