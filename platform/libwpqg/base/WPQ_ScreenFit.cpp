#include "base/WPQ_ScreenFit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// What a dialog's page is made of, never its row of buttons: lists, texts,
// groups, pages.
bool IsPagePart(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
           qobject_cast<const QTabWidget*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QStackedWidget*>(widget) || qobject_cast<const QSplitter*>(widget);
}

// 1 when item holds a push or tool button (or is a button box) and nothing
// of a page, -1 when it holds something of a page, else 0.
int ButtonsIn(QLayoutItem* item)
{
    if (QWidget* widget = item->widget()) {
        if (qobject_cast<QDialogButtonBox*>(widget) || qobject_cast<QPushButton*>(widget) ||
            qobject_cast<QToolButton*>(widget))
            return 1;
        if (IsPagePart(widget)) return -1;
        return widget->layout() ? ButtonsIn(widget->layout()) : 0;
    }
    QLayout* layout = item->layout();
    if (!layout) return 0;
    int found = 0;
    for (int i = 0; i < layout->count(); ++i) {
        const int inside = ButtonsIn(layout->itemAt(i));
        if (inside < 0) return -1;
        found |= inside;
    }
    return found;
}

// The room a window's contents have on area, its frame around them.
QSize Room(const QRect& area)
{
    return QSize(std::max(1, area.width() - 2 * WPQ_ScreenFit::kFrameSide),
                 std::max(1, area.height() - WPQ_ScreenFit::kFrameTop - WPQ_ScreenFit::kFrameSide));
}

} // namespace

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
    const QSize size = wanted.size().boundedTo(Room(area));
    const int right = area.right() + 1 - size.width() - 2 * kFrameSide;
    const int bottom = area.bottom() + 1 - size.height() - kFrameTop - kFrameSide;
    const int x = std::clamp(wanted.x(), area.left(), std::max(area.left(), right));
    const int y = std::clamp(wanted.y(), area.top(), std::max(area.top(), bottom));
    return QRect(QPoint(x, y), size);
}

QLayoutItem* ButtonRow(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    for (int i = layout ? layout->count() - 1 : -1; i >= 0; --i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->isEmpty()) continue; // a spacer, a hidden widget
        return ButtonsIn(item) > 0 ? item : nullptr;
    }
    return nullptr;
}

int FitDialog(QDialog* dialog)
{
    return FitDialog(dialog, AvailableArea(dialog));
}

int FitDialog(QDialog* dialog, const QRect& area)
{
    const QSize room = Room(area);
    QLayout* layout = dialog->layout();
    const QSize least = layout ? layout->totalMinimumSize().expandedTo(dialog->minimumSize()) : dialog->minimumSize();
    int scrolled = 0;
    if (layout && (least.width() > room.width() || least.height() > room.height()) &&
        !dialog->property("wpqScrolls").toBool()) {
        // The dialog's contents become one page in a scroll area: its layout
        // (and with it every widget) moves to the page, but for its row of
        // buttons, which stays below the page, where the user looks for OK
        // and Cancel without scrolling.
        QLayoutItem* row = ButtonRow(dialog);
        if (row) layout->takeAt(layout->indexOf(row));
        const QMargins margins = layout->contentsMargins();
        auto* page = new QWidget;
        page->setLayout(layout);
        auto* scroll = new QScrollArea(dialog);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        auto* outer = new QVBoxLayout(dialog);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(scroll, 1);
        if (row) {
            auto* bottom = new QVBoxLayout;
            bottom->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
            outer->addLayout(bottom);
            if (QLayout* inner = row->layout())
                bottom->addLayout(inner);
            else
                bottom->addItem(row);
        }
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

int ScalePercent(const QScreen* screen)
{
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->devicePixelRatio() * 100) : 100;
}

int FilledSides(const QSize& size, const QRect& area)
{
    // A window laid over the whole area by hand has a frame of its own
    // size, which the estimate of KeepInside only approaches.
    const QSize room = Room(area);
    const int slack = 2 * kFrameSide;
    return (size.width() >= room.width() - slack ? kFillsWidth : 0) |
           (size.height() >= room.height() - slack ? kFillsHeight : 0);
}

QSize RestoredSize(const QSize& stored, int filled, bool sameScale, const QSize& defaultSize, const QRect& area)
{
    if (sameScale) return stored;
    const QSize room = Room(area);
    QSize size = stored.expandedTo(defaultSize);
    if (filled & kFillsWidth) size.setWidth(room.width());
    if (filled & kFillsHeight) size.setHeight(room.height());
    return size;
}

} // namespace WPQ_ScreenFit
