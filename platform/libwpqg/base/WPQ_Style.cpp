/*
 * Keeps the style sheets that windows share as constant strings, and turns resource names into
 * icons and pixmaps. A name passes through BareName, so both spellings reach the same resource;
 * Icon then looks it up under ":/images/", and Pixmap draws what Icon found at a widget's pixel
 * ratio. VolumeIcon gives bare names that fit the same path. No icon is kept between calls.
 */
#include "base/WPQ_Style.h"

#include "volumes/ZRK_DiskVolume.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include <cstring>

namespace WPQ_Style
{

// A QTreeWidget rule does not match a plain QTreeView, which is why the trees have a string of
// their own below.
const char* const kTreeWidgetSelection =
    "QTreeWidget { selection-color: black; selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #b0c8d8, stop: 0.06 #dae8f4, stop: 0.87 #dae8f4, stop: 1.0 #b0c8d8); }";
const char* const kTreeViewSelection =
    "QTreeView { selection-color: black; selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #b0c8d8, stop: 0.06 #dae8f4, stop: 0.87 #dae8f4, stop: 1.0 #b0c8d8); }";
// The flat middle runs from 0.05 to 0.92 of the row's height, 87% of it, against 81% (0.06 to
// 0.87) in the two above.
const char* const kCommandListSelection =
    "QTreeWidget { selection-color: black; selection-background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #b0c8d8, stop: 0.05 #dae8f4, stop: 0.92 #dae8f4, stop: 1.0 #b0c8d8); }";
const char* const kPlainToolButton =
    "QToolButton { border: 1px solid #88A4B8; border-radius: 2px; background-color: qlineargradient(x1: 0, y1: 0, "
    "x2: 0, y2: 1, stop: 0.0 #f8fdff, stop: 0.5 #d8dddf, stop: 0.7 #d8dddf, stop: 1.0 #f8fdff); } "
    "QToolButton:hover { background-color: #f4f8fd; } QToolButton:disabled { background-color: #d0d0d0; border: "
    "1px solid #a0a0a0; }";
const char* const kUpdateButton =
    "QToolButton { color: #706050; font-weight: bold; border: 1px solid #B0A890; border-radius: 1px; "
    "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0.0 #fff0d0, stop: 0.4 #f0e080, stop: 0.6 "
    "#f0e080, stop: 1.0 #fff0d0); } QToolButton:hover { background-color: #f8f0d0; }";
// Idle and busy share border width, radius and text alignment, so that changing from one to the
// other alters colours and font weight but not the bar's box.
const char* const kProgressIdle =
    "QProgressBar { color: #303030; font-weight: normal; border: 1px solid #808080; border-radius: 2px; "
    "text-align: center; } QProgressBar::chunk { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #e8e8e8, stop: 0.5 #c8c8c8, stop: 1.0 #e8e8e8); }";
const char* const kProgressBusy =
    "QProgressBar { color: #503000; font-weight: bold; border: 1px solid #AE912D; border-radius: 2px; "
    "text-align: center; } QProgressBar::chunk { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0.0 #F2EBBB, stop: 0.5 #F2DA55, stop: 1.0 #F2EBBB); }";

// Null comes back as null, and a name without the prefix unchanged. Nothing is copied, so the
// result lives only as long as icon does.
const char* BareName(const char* icon)
{
    return icon && strncmp(icon, ":/images/", 9) == 0 ? icon + 9 : icon;
}

const char* VolumeIcon(uint32_t kind)
{
    switch (kind) {
    case ZRK_VOLUME_REMOVABLE: return "removable_disk_16px.png";
    case ZRK_VOLUME_REMOTE: return "network_drive_16px.png";
    case ZRK_VOLUME_OPTICAL: return "cdrom_disk_16px.png";
    // Fixed disks and any kind not named above share this picture.
    default: return "hard_disk_16px.png";
    }
}

QIcon Icon(const char* name)
{
    QString path = QString(":/images/") + QString::fromUtf8(name ? BareName(name) : "");
    QIcon icon;
    // An unknown name yields a null icon, which callers can test with isNull().
    if (!QFile::exists(path)) return icon;
    icon.addFile(path);
    QString twice = QString(path).replace(QRegularExpression("\\.png$"), "@2x.png");
    if (QFile::exists(twice)) icon.addFile(twice);
    return icon;
}

QPixmap Pixmap(const char* name, int size, const QWidget* widget)
{
    // Without a widget the application's ratio is used, so a QApplication must exist. At ratio 2,
    // size 16 asks for up to 32 x 32 device pixels.
    qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    return Icon(name).pixmap(QSize(size, size), ratio);
}

int PopupButtonWidth(const QToolButton* button)
{
    QStyleOption option;
    option.initFrom(button);
    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button) - 3;
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    switch (button->toolButtonStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        // The centred text needs the arrow's room on both sides, or it would run under the arrow:
        // text 60, arrow 12 and frame 2 give 60 + 24 + 4 = 88. The '&' that marks a mnemonic is
        // not drawn, so it is not measured.
        return button->fontMetrics().horizontalAdvance(button->text().remove('&')) + 2 * arrow + 2 * frame;
    case Qt::ToolButtonTextBesideIcon:
    // The size hint already covers icon, text and frame; only the arrow's room is added.
    case Qt::ToolButtonTextOnly: return button->sizeHint().width() + arrow;
    case Qt::ToolButtonIconOnly:
    case Qt::ToolButtonFollowStyle: return 0;
    }
    return 0;
}

} // namespace WPQ_Style
