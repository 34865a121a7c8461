// The server update dialog over a real check against a small web server on
// loopback (a thread of its own): it tells of a newer release, opens only
// its release notes, and never ends Accepted.
#include "GuiTestKit.h"
#include "ZrkTestHttpServer.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_UpdateDlg.h"
#include "engine/WPQ_Product.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace
{

QString Texts(QDialog& dialog)
{
    QString all;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        all += label->text() + "\n";
    return all;
}

} // namespace

TEST(UpdateDialogConcurrency, TellsOfANewerReleaseOfTheServer)
{
    zrktest::HttpServer site;
    site.Reply(200, "Version=12.1.0\nDate=2027-02-01\nReleaseNotes=https://vandra.example/notes.html\n");
    WPQ_Config server;
    server.SetUpdateServerName(site.Base().c_str());
    server.SetUpdateResourceName("vandra/server-release.txt");
    server.SetProductType(WPQ_PRODUCT_SERVER);
    server.GetSavedProductVersion("11.9.16");
    ZRK_ConfigObj options;
    ZRK_ClsConfigUser serverUser(&server, &options);
    ZRK_UpdateDlg dialog(nullptr, &server, &serverUser, "fileserver");
    ASSERT_EQ(dialog.GetUpdate(), 1);
    EXPECT_TRUE(dialog.IsNewer());
    EXPECT_STREQ(dialog.GetUpdateInfo().GetVersion(), "12.1.0");
    EXPECT_NE(Texts(dialog).indexOf("12.1.0 is available"), -1) << Texts(dialog).toStdString();
    EXPECT_NE(Texts(dialog).indexOf("Server on fileserver: Vandra Server 11.9.16"), -1) << Texts(dialog).toStdString();
    EXPECT_TRUE(dialog.GetNotesButton()->isEnabled());
    EXPECT_EQ(site.Paths(), std::vector<std::string>{"/vandra/server-release.txt"});
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        guitest::Shoot(d, "server_update");
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    });
    EXPECT_NE(result, QDialog::Accepted) << "the caller's window stays open";

    // The same release: nothing newer.
    server.GetSavedProductVersion("12.1.0");
    ZRK_UpdateDlg current(nullptr, &server, &serverUser, "fileserver");
    ASSERT_EQ(current.GetUpdate(), 1);
    EXPECT_FALSE(current.IsNewer());
    EXPECT_NE(Texts(current).indexOf("runs the newest release"), -1);

    // A site that fails is told, and nothing is filled.
    site.Reply(404, "gone");
    guitest::PromptRecorder prompts;
    ZRK_UpdateDlg failing(nullptr, &server, &serverUser, "fileserver");
    EXPECT_EQ(failing.GetUpdate(), 0);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_TRUE(prompts.Texts()[0].startsWith("Cannot check for a newer release of the server"));
    // No update site configured.
    WPQ_Config none;
    ZRK_UpdateDlg unconfigured(nullptr, &none, nullptr, "fileserver");
    EXPECT_EQ(unconfigured.GetUpdate(), 0);
    EXPECT_EQ(prompts.prompts.size(), 2u);
}
