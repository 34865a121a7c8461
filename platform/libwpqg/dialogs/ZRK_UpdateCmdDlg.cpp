#include "dialogs/ZRK_UpdateCmdDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_UpdateCmdDlg::ZRK_UpdateCmdDlg(QWidget* parent, WPQ_Config* config) : QDialog(parent), m_config(config)
{
    QVBoxLayout* layout = NewFrame(this, "Software Update", nullptr);
    auto* body = new QHBoxLayout();
    body->setSpacing(16);
    auto* picture = new QLabel(this);
    picture->setPixmap(WPQ_Style::Icon("update_32px.png").pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    body->addWidget(picture);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_text, 1);
    layout->addLayout(body);
    AddLine(this, layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Close");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

int ZRK_UpdateCmdDlg::Init(const WPQ_Update* update)
{
    if (!update || update->GetOpCode() == 0) return 0;
    m_update = *update;
    const char* product = WPQ_GetProductName(m_config ? m_config->GetProductType() : 0);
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
