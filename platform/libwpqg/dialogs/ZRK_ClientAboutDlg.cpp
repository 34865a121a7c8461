/*
 * Shows the product name and version of a server beside the version of this client. The
 * constructor does all the work: it settles the fallbacks for missing texts, then builds the
 * picture, the facts and the description from top to bottom.
 */
#include "dialogs/ZRK_ClientAboutDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Style.h"
#include "engine/WPQ_Product.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

ZRK_ClientAboutDlg::ZRK_ClientAboutDlg(QWidget* parent, const char* icon, uint32_t productType, const char* productName,
                                       const char* version)
    : QDialog(parent)
{
    // The name the server gave wins; a null or empty one falls back to the name known for the
    // product type.
    const QString product = productName && *productName ? Text(productName) : Text(WPQ_GetProductName(productType));
    QVBoxLayout* layout = NewFrame(this, ("About " + product).toUtf8().constData(), nullptr);
    auto* body = new QHBoxLayout();
    body->setSpacing(18);
    auto* picture = new QLabel(this);
    // Drops the nine-character ":/images/" prefix, so a resource path and a bare name load the
    // same icon. Null or an empty name gives the default picture.
    const char* name = icon && strncmp(icon, ":/images/", 9) == 0 ? icon + 9 : icon;
    picture->setPixmap(WPQ_Style::Icon(name && *name ? name : "vandrag_64px.png").pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);
    body->addWidget(picture);
    auto* column = new QVBoxLayout();
    auto* title = new QLabel(product, this);
    QFont big = title->font();
    big.setBold(true);
    // Scales the font in use, so a 10 point dialog font gives a 14 point title.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    column->addWidget(title);
    auto* facts = new QFormLayout();
    facts->addRow("Server version:", new QLabel(version && *version ? Text(version) : QString("unknown"), this));
    facts->addRow("This client:", new QLabel(QString("Vandra Client %1").arg(Text(WPQ_GetProductVersion())), this));
    // The position matters: findChildren sees only labels that are children of the dialog by now.
    // The version values can thus be selected and copied, while the description created below is
    // not touched.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addLayout(facts);
    auto* words = new QLabel("Classifies files and analyses disk space on this server's disks and on the network "
                             "shares it can reach.",
                             this);
    words->setWordWrap(true);
    column->addWidget(words);
    column->addStretch(1);
    body->addLayout(column, 1);
    layout->addLayout(body);
    AddLine(this, layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}
