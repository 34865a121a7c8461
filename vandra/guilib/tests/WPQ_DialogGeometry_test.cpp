// Dialogs reopen at the size and place they were left at: kept per dialog
// name in the user's configuration folder ($VANDRA_HOME), a fixed-size
// dialog its place only, and a dialog never shown before where Qt puts it.
#include "VdrgTestKit.h"
#include "base/WPQ_DialogGeometry.h"
#include "dialogs/ZRK_CommandSelectDlg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace vdrgtest;

TEST(WPQ_DialogGeometry, DialogsReopenWhereTheyWereLeft)
{
    Configs c;
    const QString file = WPQ_DialogGeometry::SettingsFile();
    EXPECT_EQ(file.toStdString(), c.dir.Path() + "/dialogs.ini");
    EXPECT_FALSE(QFile::exists(file));

    QRect first;
    {
        ZRK_ClsCommandDlg dialog(nullptr, &c.config, &c.user, &c.options, c.Command());
        guitest::ExecWith(&dialog, [&](QDialog* d) {
            first = d->geometry();
            d->setGeometry(QRect(QPoint(40, 50), d->size() + QSize(120, 90)));
            d->reject();
        });
    }
    ASSERT_TRUE(QFile::exists(file));
    {
        ZRK_ClsCommandDlg again(nullptr, &c.config, &c.user, &c.options, c.Command());
        QRect shown;
        guitest::ExecWith(&again, [&](QDialog* d) {
            shown = d->geometry();
            d->accept();
        });
        EXPECT_EQ(shown, QRect(QPoint(40, 50), first.size() + QSize(120, 90)));
    }

    // A fixed-size dialog: its place comes back, its size stays the design's.
    {
        ZRK_CommandSelectDlg select(nullptr, &c.user);
        guitest::ExecWith(&select, [&](QDialog* d) {
            d->move(300, 200);
            d->reject();
        });
    }
    ZRK_CommandSelectDlg select(nullptr, &c.user);
    guitest::ExecWith(&select, [&](QDialog* d) {
        EXPECT_EQ(d->pos(), QPoint(300, 200));
        EXPECT_EQ(d->size(), QSize(360, 180));
        d->reject();
    });
    QSettings settings(file, QSettings::IniFormat);
    EXPECT_TRUE(settings.contains("ZRK_ClsCommandDlg/geometry"));
    EXPECT_TRUE(settings.contains("ZRK_CommandSelectDlg/geometry"));
    EXPECT_FALSE(settings.contains("ZRK_ClsDlg/geometry")) << "a dialog never shown keeps nothing";
}
