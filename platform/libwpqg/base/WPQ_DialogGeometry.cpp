/*
 * Remembers a dialog's geometry by watching its show and hide events, so the dialog needs no code
 * beyond one call to Keep. That call creates a small event filter owned by the dialog. The filter
 * reads the stored geometry on the first show and writes it on each hide, under the key
 * "name/geometry". Each read or write opens the settings file anew, so dialogs share no open
 * settings object.
 */
#include "base/WPQ_DialogGeometry.h"

#include "ZRK_Report.h"
#include "base/WPQ_Paths.h"

#include <QDialog>
#include <QEvent>
#include <QSettings>

namespace
{

// The dialog's child: restores on the first show, saves on every hide.
class GeometryKeeper : public QObject
{
  public:
    GeometryKeeper(QDialog* dialog, const char* name) : QObject(dialog), m_dialog(dialog), m_key(name)
    {
        m_key += "/geometry";
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog) return false;
        // A dialog can be hidden and shown again; without the flag, each later show would put the
        // stored geometry back over its current one.
        if (event->type() == QEvent::Show && !m_restored) {
            m_restored = true;
            Restore();
        } else if (event->type() == QEvent::Hide) {
            Save();
        }
        // False passes the event on, so the dialog still handles its own show and hide.
        return false;
    }

  private:
    void Restore()
    {
        const QString file = WPQ_DialogGeometry::SettingsFile();
        if (file.isEmpty()) return;
        QSettings settings(file, QSettings::IniFormat);
        const QByteArray saved = settings.value(m_key).toByteArray();
        if (!saved.isEmpty()) m_dialog->restoreGeometry(saved);
    }

    void Save()
    {
        const QString file = WPQ_DialogGeometry::SettingsFile();
        char dir[4096];
        unsigned int err = 0;
        // The folder is made first, since it may not exist before the first save.
        if (file.isEmpty() || !WPQ_Paths::GetConfigDir(dir, sizeof dir) || !WPQ_Paths::MakeDirs(dir, &err)) return;
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(m_key, m_dialog->saveGeometry());
        // Writes now rather than in the destructor, so that the status checked next reflects the
        // write.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "Cannot save the dialog geometry - %s",
                                                      file.toUtf8().constData());
    }

    QDialog* m_dialog;
    QString m_key;
    bool m_restored = false;
};

} // namespace

void WPQ_DialogGeometry::Keep(QDialog* dialog, const char* name)
{
    // Not leaked: the constructor makes the dialog its parent, which deletes it.
    if (dialog && name && *name) new GeometryKeeper(dialog, name);
}

QString WPQ_DialogGeometry::SettingsFile()
{
    char dir[4096];
    if (!WPQ_Paths::GetConfigDir(dir, sizeof dir)) return QString();
    return QString::fromUtf8(dir) + "/dialogs.ini";
}
