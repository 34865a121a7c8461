/*
 * Adds direct and batch classification to the base shares dialog. Both slots take the choice from
 * GetSelectedShares: the direct one as share numbers for the session's actions, the batch as share
 * records whose paths name their servers. A batch is built in order, commands first, then shares,
 * then Submit, and an early return on the way starts nothing.
 */
#include "network/ZRK_ClsSharesDlg.h"

#include "base/WPQ_NetworkPath.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_ClsConfigUser.h"
#include "net/ZRK_NetEnumShare.h"
#include "network/ZRK_ClnBatchClassify.h"
#include "session/ZRK_ClnActions.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_ToolButton.h"

#include <QContextMenuEvent>
#include <QMenu>

ZRK_ClsSharesDlg::ZRK_ClsSharesDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config* config,
                                   ZRK_ClsConfigUser* userConfig, ZRK_NetEnumManager* manager)
    : ZRK_SharesDlg(parent, config, userConfig, manager, ":/images/vandrag_16px.png", "Classify ...",
                    "Classify Files ..."),
      m_clsUserConfig(userConfig), m_session(session)
{
    m_batch = AddControlButton(":/images/play_16px.png", "Batch ...", 1);
    connect(m_batch, &QToolButton::clicked, this, &ZRK_ClsSharesDlg::BatchClassify);
}

// Lets the base dialog's own Classify button and menu entry run the same slot as this class's
// menu.
int ZRK_ClsSharesDlg::DoMainAction()
{
    ClassifyFiles();
    return 1;
}

void ZRK_ClsSharesDlg::ClassifyFiles()
{
    ZRK_List<uint32_t> shares;
    if (m_session->GetActions() && GetSelectedShares(&shares)) m_session->GetActions()->DoClassifyFiles(&shares);
}

void ZRK_ClsSharesDlg::BatchClassify()
{
    ZRK_List<ZRK_NetEnumShare*> shares;
    // An empty choice ends here, before the command chooser opens.
    if (!GetSelectedShares(&shares) || shares.Count() == 0) return;
    ZRK_ClnBatchClassify batch(this, m_session, m_config, m_clsUserConfig, "ZRK_ClsSharesDlg::BatchClassify: ");
    if (!batch.ChooseCommands(0)) return;
    for (auto* item = shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        // The server of a share is its path's host, with its port when it
        // has one, as the servers of a search are named.
        WPQ_NetworkPath path;
        // The records carry no server here, so the host comes from the path. A path that does not
        // parse gives an empty host.
        const std::string host = path.Parse(share->GetNetworkPath()) ? path.HostKey() : std::string();
        if (share->IsSelected() && !batch.AddShare(host.c_str(), share->GetNetworkPath())) return;
    }
    batch.Submit();
}

void ZRK_ClsSharesDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("vandrag_16px.png"), "Classify Files ...", this, &ZRK_ClsSharesDlg::ClassifyFiles);
    menu.addAction(WPQ_Style::Icon("play_16px.png"), "Batch Classify ...", this, &ZRK_ClsSharesDlg::BatchClassify);
    AddShareEntries(&menu);
    menu.exec(event->globalPos());
}
