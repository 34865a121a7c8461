/*
 * Wraps one results pane in a modal window. The constructor builds the pane, lets it fill the
 * whole frame and takes half of the title from it; FillDialog then only passes the start, and its
 * 1 or 0, through to the pane.
 */
#include "reports/ZRK_ClsResultsDlg.h"

#include "ZRK_Format.h"
#include "report/ZRK_ClsReport.h"
#include "results/WPQ_ResultsProgram.h"
#include "results/ZRK_ClsResultsPane.h"

#include <QBoxLayout>

ZRK_ClsResultsDlg::ZRK_ClsResultsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                     ZRK_ConfigObj* options, ZRK_ClsReport* report, ZRK_SearchRuleSet* customRules)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setModal(true);
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pane = new ZRK_ClsResultsPane(this, parent, config, userConfig, options, report, customRules,
                                    WPQ_ResultsProgram::Client());
    layout->addWidget(m_pane);
    char title[600];
    // Needs the pane built above, since its module name is the first half of the title.
    ZRK_Format(title, sizeof title, "%s - %s", m_pane->GetModuleName(), report->GetCommandName());
    setWindowTitle(QString::fromUtf8(title));
    setMinimumSize(722, 496);
    resize(722, 496);
}

ZRK_ClsResultsDlg::~ZRK_ClsResultsDlg() = default;

int ZRK_ClsResultsDlg::FillDialog()
{
    return m_pane->FillDialog();
}
