/*
 * Shows one release record as text above a single Close button. The constructor leaves the text
 * empty, so Init must run first, and the dialog has something to show only if it returns 1.
 */
#include "dialogs/ZRK_UpdateCmdDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_ProductVersion.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_UpdateCmdDlg::ZRK_UpdateCmdDlg(QWidget* parent, WPQ_Config* config) : QDialog(parent), m_config(config)
{
    QVBoxLayout* layout = NewFrame(this, "Software Update", nullptr);
    QHBoxLayout* body = AddPictureRow(this, layout, "update_32px.png", 32);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_text, 1);
    AddLine(this, layout);
    AddAcceptButton(this, layout, "Close");
    setMinimumWidth(440);
}

int ZRK_UpdateCmdDlg::Init(const WPQ_Update* update)
{
    // On 0 the label and m_update keep what they had.
    if (!update || update->GetOpCode() == 0) return 0;
    m_update = *update;
    const char* product = WPQ_GetProductName(m_config ? m_config->GetProductType() : 0);
    // The label reads this as markup, so the inserted values are escaped; a "<" in one could
    // otherwise start a tag. One arg call takes all values, so a "%1" inside a value is not
    // replaced in turn.
    QString text = QString("<b>%1 %2</b> (%3%4) is available; this is %5.<br><br>"
                           "The update site asked for an update to be installed. Vandra installs nothing "
                           "itself: install the release from the package repository of your system.")
                       .arg(Text(product).toHtmlEscaped(), Text(m_update.GetVersion()).toHtmlEscaped(),
                            Text(m_update.GetPackageTypeName()).toHtmlEscaped(),
                            m_update.GetDate()[0] ? ", " + Text(m_update.GetDate()).toHtmlEscaped() : QString(),
                            Text(WPQ_GetProductVersion()).toHtmlEscaped());
    m_text->setText(text);
    return 1;
}
