/*
 * Lets the user tick shares in a list owned by the caller and counts the ticked ones in a status
 * line. FillDialog has the rows built from the list, and later row changes lead back to
 * UpdateStatusLine. Both the count and the OK check read the flags of the share objects, not the
 * rows, so these flags are the one shared state.
 */
#include "dialogs/ZRK_NetSharesDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/WPQ_NetRows.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_NetSharesDlg::ZRK_NetSharesDlg(QWidget* parent, ZRK_NetEnumManager* manager, ZRK_List<ZRK_NetEnumShare*>* shares)
    : QDialog(parent), m_manager(manager), m_shares(shares)
{
    QVBoxLayout* layout = NewFrame(this, "Select Network Shares", "network_drive_16px.png");
    setSizeGripEnabled(true);
    m_status = new ZRK_StatusLabel(this);
    layout->addWidget(m_status);
    m_list = WPQ_NetRows::NewTree(this, "Network Share");
    m_list->setRootIsDecorated(false);
    layout->addWidget(m_list, 1);
    connect(m_list, &QTreeWidget::itemChanged, this, [this] { UpdateStatusLine(); });
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, "Add");
    buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon("add_blue_16px.png"));
    QPushButton* log = buttons->addButton("View Log", QDialogButtonBox::HelpRole);
    connect(log, &QPushButton::clicked, this, [this] {
        // The button is disabled without a manager, so this view opens only with one.
        ZRK_NetEnumDlg view(this, m_manager, 0, 0);
        view.UpdateDialog();
        view.exec();
    });
    log->setEnabled(manager != nullptr);
    resize(820, 400);
}

int ZRK_NetSharesDlg::FillDialog()
{
    // Call UpdateStatusLine even after filling: an empty or null list changes no row, so no signal
    // would set the text.
    WPQ_NetRows::FillShares(m_list, m_shares);
    UpdateStatusLine();
    return 1;
}

void ZRK_NetSharesDlg::UpdateStatusLine()
{
    uint32_t all = 0, selected = 0;
    for (auto* item = m_shares ? m_shares->GetHead() : nullptr; item; item = item->GetNext()) {
        ++all;
        // A selected share that is not accessible counts in the total only. Three shares with two
        // usable ones selected give "3 Network Shares, 2 Selected".
        selected += item->GetValue()->IsSelected() && item->GetValue()->IsAccessible() ? 1 : 0;
    }
    m_status->SetStatusString(selected ? ZRK_StatusLabel::kFilter : ZRK_StatusLabel::kAction,
                              QString("%1 Network Share%2, %3 Selected")
                                  .arg(all)
                                  .arg(all == 1 ? "" : "s")
                                  .arg(selected ? QString::number(selected) : QString("None"))
                                  .toUtf8()
                                  .constData(),
                              0);
}

void ZRK_NetSharesDlg::accept()
{
    // One usable selected share is enough; a null list ends in the message and the dialog stays
    // open.
    for (auto* item = m_shares ? m_shares->GetHead() : nullptr; item; item = item->GetNext())
        if (item->GetValue()->IsSelected() && item->GetValue()->IsAccessible()) return QDialog::accept();
    WPQ_Prompter::Information(this, "Select one or more network shares.");
}
