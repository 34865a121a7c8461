/*
 * Filters the application's events and, as a menu or dialog shows, assigns its mnemonics and fits
 * a top-level dialog to its screen.
 */
#include "base/WPQ_WindowPolicy.h"

#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

int WPQ_WindowPolicy::Install()
{
    if (!qApp) return 0;
    // Gone with its application (a test may make another one).
    static QPointer<WPQ_WindowPolicy> installed;
    if (!installed) {
        // The application owns the filter and deletes it, which sets the QPointer back to null.
        installed = new WPQ_WindowPolicy(qApp);
        qApp->installEventFilter(installed);
    }
    return 1;
}

bool WPQ_WindowPolicy::eventFilter(QObject* watched, QEvent* event)
{
    // Before the window is drawn: a Show comes first.
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget))
        WPQ_Mnemonics::AssignMenu(widget);
    else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
        // Comes before FitDialog, which measures the dialog's contents.
        WPQ_Mnemonics::AssignButtons(widget);
        // A dialog embedded in another widget is left to its parent's layout.
        if (dialog->isWindow()) WPQ_ScreenFit::FitDialog(dialog);
    }
    // The event still reaches the widget.
    return false;
}
