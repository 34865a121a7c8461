#include "base/WPQ_ScreenFit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace WPQ_ScreenFit
{

QRect AvailableArea(const QWidget* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

QRect KeepInside(const QRect& wanted, const QRect& area)
{
    const QSize room(std::max(1, area.width() - 2 * kFrameSide), std::max(1, area.height() - kFrameTop - kFrameSide));
    const QSize size = wanted.size().boundedTo(room);
    const int right = area.right() + 1 - size.width() - 2 * kFrameSide;
    const int bottom = area.bottom() + 1 - size.height() - kFrameTop - kFrameSide;
    const int x = std::clamp(wanted.x(), area.left(), std::max(area.left(), right));
    const int y = std::clamp(wanted.y(), area.top(), std::max(area.top(), bottom));
    return QRect(QPoint(x, y), size);
}

int FitDialog(QDialog* dialog)
{
    const QRect area = AvailableArea(dialog);
    const QSize room(area.width() - 2 * kFrameSide, area.height() - kFrameTop - kFrameSide);
    QLayout* layout = dialog->layout();
    const QSize least = layout ? layout->totalMinimumSize().expandedTo(dialog->minimumSize()) : dialog->minimumSize();
    int scrolled = 0;
    if (layout && (least.width() > room.width() || least.height() > room.height()) &&
        !dialog->property("wpqScrolls").toBool()) {
        // The dialog's contents become one page in a scroll area: its layout
        // (and with it every widget) moves to the page.
        auto* page = new QWidget;
        page->setLayout(layout);
        auto* area = new QScrollArea(dialog);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(page);
        auto* outer = new QVBoxLayout(dialog);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        dialog->setMinimumSize(0, 0);
        dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog->setProperty("wpqScrolls", true);
        scrolled = 1;
    }
    // Never narrower than its contents need (a size set before its texts
    // were in), as far as the screen allows.
    QSize size = dialog->size().expandedTo(least.boundedTo(dialog->maximumSize()));
    if (scrolled) size = least.expandedTo(dialog->sizeHint());
    const QRect place = KeepInside(QRect(dialog->pos(), size), area);
    if (place.size() != dialog->size()) dialog->resize(place.size());
    if (place.topLeft() != dialog->pos()) dialog->move(place.topLeft());
    return scrolled;
}

} // namespace WPQ_ScreenFit
