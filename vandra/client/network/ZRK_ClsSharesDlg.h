#pragma once
// The network shares a finished network search found, in the shares dialog
// of the GUI platform (listing, choosing, opening and exporting shares, the
// search's log), with the client's two actions on the chosen shares:
// Classify (a classification of them on the server, through
// ZRK_ClnActions::DoClassifyFiles; also the base dialog's own action) and
// Batch (one batch classification, ZRK_ClnBatchClassify, one report per
// share).
//
// The search must have been stopped before the base's FillDialog; it, the
// window and the configurations are borrowed. Use: construct on the
// caller's stack, FillDialog, exec, destroy. GUI thread only.
#include "dialogs/ZRK_SharesDlg.h"

class ZRK_ClsConfigUser;
class ZRK_ClnSession;

class ZRK_ClsSharesDlg : public ZRK_SharesDlg
{
    Q_OBJECT

  public:
    ZRK_ClsSharesDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                     ZRK_NetEnumManager* manager);

    ZRK_ToolButton* GetBatchButton() const { return m_batch; }

  public slots:
    void ClassifyFiles();
    void BatchClassify();

  protected:
    // The base dialog's action: ClassifyFiles. 1.
    int DoMainAction() override;
    void ContextMenuEvent(QContextMenuEvent* event) override;

  private:
    ZRK_ClsConfigUser* m_clsUserConfig;
    ZRK_ClnSession* m_session;
    ZRK_ToolButton* m_batch;
};
