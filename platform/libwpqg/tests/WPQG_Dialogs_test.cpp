// The entry and choice dialogs, the error-log dialog, the log view and the
// file-type pictures, driven as a user would, with a screenshot of each.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "dialogs/ZRK_InputDlg.h"
#include "dialogs/ZRK_ListDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "jobs/ZRK_DebugLog.h"
#include "run/ZRK_ProcessLog.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapCache.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

tagZRK_ERROR_DESCR Message(uint32_t level, const char* text)
{
    tagZRK_ERROR_DESCR message = {};
    message.level = level;
    strcpy(message.date, "2026/12/14");
    strcpy(message.time, "10:00:00");
    strcpy(message.text, text);
    return message;
}

QStringList Texts(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

TEST(Screens, InputDialogGivesBackTheTypedPath)
{
    ZRK_InputDlg dialog(nullptr, "Add Input Directory", 1, 1);
    ASSERT_NE(dialog.GetBrowseButton(), nullptr) << "a local input can be browsed for";
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        auto* input = static_cast<ZRK_InputDlg*>(d);
        QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled()) << "nothing to accept yet";
        QTest::keyClicks(input->GetEntry(), "  /srv/data/projects  ");
        EXPECT_TRUE(ok->isEnabled());
        guitest::Shoot(d, "input_dialog");
        QTest::keyClick(input->GetEntry(), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    char path[4096];
    ASSERT_TRUE(dialog.GetInputValue(path, sizeof path, 1));
    EXPECT_STREQ(path, "/srv/data/projects");
    ASSERT_TRUE(dialog.GetInputValue(path, sizeof path, 0));
    EXPECT_STREQ(path, "  /srv/data/projects  ") << "0 keeps the text exactly";
    char small[8];
    EXPECT_FALSE(dialog.GetInputValue(small, sizeof small, 1)) << "a path that does not fit is refused, not cut";
    EXPECT_STREQ(small, "");

    ZRK_InputDlg server(nullptr, "Edit Exclude Directory", 1, 0);
    EXPECT_EQ(server.GetBrowseButton(), nullptr) << "a server's folders are typed";
    server.FillDialog("/var/cache");
    EXPECT_EQ(guitest::ExecWith(&server, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), QDialog::Rejected);
    ASSERT_TRUE(server.GetInputValue(path, sizeof path, 0));
    EXPECT_STREQ(path, "/var/cache");
    server.FillDialog("   ");
    EXPECT_FALSE(server.GetInputValue(path, sizeof path, 1)) << "blanks are no path";
}

TEST(Screens, ListDialogChoosesOneValueWithItsCount)
{
    ZRK_ConfigObj values("FilterValues");
    values.AddField("fileserver-01", 12u, 0);
    values.AddField("nas-backup", 3u, 0);
    values.AddField("caf\xc3\xa9", 1u, 0);
    values.AddField("raw\xff", 1u, 0);
    ZRK_ListDlg dialog(nullptr, "Select Host Name", "system_16px.png");
    ASSERT_TRUE(dialog.UpdateDialog(&values));
    EXPECT_EQ(Texts(dialog.GetList(), 0).mid(0, 3), (QStringList{"fileserver-01", "nas-backup", "caf\u00e9"}));
    EXPECT_EQ(Texts(dialog.GetList(), 1).mid(0, 2), (QStringList{"12", "3"}));
    char value[260];
    EXPECT_FALSE(dialog.GetData(value, sizeof value)) << "nothing chosen yet";
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        auto* list = static_cast<ZRK_ListDlg*>(d)->GetList();
        guitest::Shoot(d, "list_dialog");
        QPoint row = list->visualItemRect(list->topLevelItem(1)).center();
        // As a user's double click reaches a view: press first, then the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    });
    EXPECT_EQ(result, QDialog::Accepted) << "a double click chooses";
    ASSERT_TRUE(dialog.GetData(value, sizeof value));
    EXPECT_STREQ(value, "nas-backup");
    dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(3));
    ASSERT_TRUE(dialog.GetData(value, sizeof value));
    EXPECT_STREQ(value, "raw\xff") << "a value that is not UTF-8 comes back byte for byte";
    char small[4];
    EXPECT_FALSE(dialog.GetData(small, sizeof small));
    ZRK_ConfigObj fewer("FilterValues");
    fewer.AddField("only", 1u, 0);
    dialog.UpdateDialog(&fewer);
    EXPECT_EQ(Texts(dialog.GetList(), 0), QStringList{"only"}) << "no row is left from before";
    EXPECT_FALSE(dialog.UpdateDialog(nullptr));
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0);
}

TEST(Screens, ProcessLogDialogListsTheFailedOperations)
{
    ZRK_ProcessLog log(2);
    log.AddOperation("/srv/data/report.xlsx", "Permission denied");
    log.AddOperation("/srv/data/locked.db", "Device or resource busy");
    log.AddOperation("/srv/data/third", "No space left on device");
    ZRK_ProcessLogDlg dialog(nullptr, &log);
    ASSERT_TRUE(dialog.UpdateLogView());
    EXPECT_EQ(Texts(dialog.GetList(), 2), (QStringList{"/srv/data/report.xlsx", "/srv/data/locked.db"}));
    EXPECT_EQ(Texts(dialog.GetList(), 3), (QStringList{"Permission denied", "Device or resource busy"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 operations failed. 1 more failed after the log was full.");
    dialog.resize(760, 260);
    guitest::Shoot(&dialog, "process_log_dialog");
    log.Clear();
    ASSERT_TRUE(dialog.UpdateLogView());
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0) << "a new look shows no stale rows";
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 1u);
    ZRK_ProcessLogDlg none(nullptr, nullptr);
    EXPECT_FALSE(none.UpdateLogView());
}

TEST(Screens, LogViewShowsOnlyNewMessagesAndStartsOverForANewSession)
{
    ZRK_DebugLog log(100);
    ZRK_ClientLogView view;
    QSignalSpy cleared(&view, &ZRK_ClientLogView::ClearLog);
    uint32_t lastId = 0xFFFFFFFF;
    for (auto [level, text] :
         {std::pair{ZRK_LEVEL_INFO, "Vandra Server v11.9.16 Started"},
          std::pair{ZRK_LEVEL_WARNING, "Low disk space on /srv"}, std::pair{ZRK_LEVEL_ERROR, "Cannot open /srv/x"}}) {
        tagZRK_ERROR_DESCR m = Message(level, text);
        log.AddMessage(&m, 0xFFFFFFFF);
    }
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 3);
    EXPECT_EQ(lastId, log.GetLastMessageId());
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 0) << "nothing new, nothing added";
    tagZRK_ERROR_DESCR fourth = Message(ZRK_LEVEL_INFO, "Task 7 completed");
    log.AddMessage(&fourth, 0xFFFFFFFF);
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(Texts(&view, 2).last(), "Task 7 completed");
    EXPECT_EQ(view.topLevelItemCount(), 4);
    view.resize(640, 150);
    guitest::Shoot(&view, "log_view");

    // The log was cleared elsewhere: a new session, only its messages.
    log.Clear();
    tagZRK_ERROR_DESCR fresh = Message(ZRK_LEVEL_INFO, "Log cleared");
    log.AddMessage(&fresh, 0xFFFFFFFF);
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(Texts(&view, 2), QStringList{"Log cleared"});
    // The owner asks for everything again: the view starts over.
    lastId = 0xFFFFFFFF;
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(view.topLevelItemCount(), 1);
    view.ClearDebugLog();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(view.Update(nullptr, 0, &lastId), 0);
    EXPECT_EQ(cleared.count(), 0);
}

TEST(Screens, LogViewKeepsTheNewestRowsOnly)
{
    ZRK_DebugLog log(ZRK_ClientLogView::kMaxRows + 100);
    ZRK_ClientLogView view;
    uint32_t lastId = 0xFFFFFFFF;
    for (int i = 0; i < ZRK_ClientLogView::kMaxRows + 100; ++i) {
        std::string text = "message " + std::to_string(i);
        tagZRK_ERROR_DESCR m = Message(ZRK_LEVEL_INFO, text.c_str());
        log.AddMessage(&m, 0xFFFFFFFF);
    }
    view.Update(&log, log.GetSessionId(), &lastId);
    ASSERT_EQ(view.topLevelItemCount(), ZRK_ClientLogView::kMaxRows);
    EXPECT_EQ(view.topLevelItem(0)->text(2), "message 100");
}

TEST(PixmapFactory, PicturesOfTheFileTypesKeptOncePerKind)
{
    ZRK_PixmapFactory factory(nullptr);
    struct Case {
        const char* path;
        const char* resource;
    } cases[] = {
        {"/srv/data/budget.xlsx", ":/images/mime-x-office-spreadsheet.png"},
        {"/srv/data/report.ods", ":/images/mime-x-office-spreadsheet.png"},
        {"/srv/data/photo.JPG", ":/images/mime-image-x-generic.png"},
        {"/srv/data/song.ogg", ":/images/mime-audio-x-generic.png"},
        {"/srv/data/backup.tar.gz", ":/images/mime-package-x-generic.png"},
        {"/srv/data/index.html", ":/images/mime-text-html.png"},
        {"/srv/data/run.sh", ":/images/mime-text-x-script.png"},
        {"/srv/data/letter.odt", ":/images/mime-x-office-document.png"},
        {"/srv/data/projects/", ":/images/mime-folder.png"},
        {"/srv/data/no_extension", ":/images/mime-text-x-generic.png"},
    };
    ZRK_Pixmap* first = nullptr;
    for (const Case& c : cases) {
        ZRK_Pixmap* picture = nullptr;
        ASSERT_EQ(factory.CreateFileTypeIconSmall(c.path, &picture), 1) << c.path;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetImage().width(), 16) << c.path;
        QImage expected(QString::fromUtf8(c.resource));
        EXPECT_EQ(picture->GetImage().convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32))
            << c.path << " should look like " << c.resource;
        if (!first) first = picture;
    }
    ZRK_Pixmap* again = nullptr;
    ASSERT_TRUE(factory.CreateFileTypeIconSmall("/elsewhere/other.xls", &again));
    EXPECT_EQ(again, first) << "one picture per kind, kept by the factory";
    EXPECT_FALSE(factory.CreateFileTypeIconSmall("", &again));
    EXPECT_EQ(again, nullptr);
    EXPECT_FALSE(factory.CreateFileTypeIconSmall(nullptr, &again));

    ZRK_PixmapCache cache;
    auto* picture = new ZRK_Pixmap(QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_TRUE(cache.Insert("k", picture));
    EXPECT_EQ(cache.Find("k"), picture);
    ZRK_Pixmap spare(QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_FALSE(cache.Insert("k", &spare)) << "a taken key keeps its picture";
    EXPECT_EQ(cache.Find("missing"), nullptr);
    EXPECT_FALSE(ZRK_Pixmap(QImage()).IsValidObject());
}

// File-specific icons: what a file holds tells its kind where its name does
// not; links, FIFOs and missing files go by their names, and nothing waits.
// Copies and assignments take the flag and the pictures, each freeing its own.
TEST(PixmapFactory, FileSpecificIconsAndCopies)
{
    const std::string dir = std::string(getenv("VANDRA_HOME")) + "/scratch/PixmapFactory";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/folder");
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(QString::fromUtf8((dir + "/" + name).c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    }
    write("picture", png);
    write("script", "#!/bin/sh\necho hello\n");
    write("notes.txt", png); // a name that tells wins over the content
    ASSERT_EQ(symlink((dir + "/picture").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);

    ZRK_PixmapFactory byName(nullptr);
    EXPECT_EQ(byName.GetFileSpecificIcons(), 0);
    ZRK_PixmapFactory specific(nullptr);
    specific.SetFileSpecificIcons(1);
    EXPECT_EQ(specific.GetFileSpecificIcons(), 1);
    struct Case {
        const char* name;
        const char* byName;
        const char* specific;
    } cases[] = {
        {"picture", ":/images/mime-text-x-generic.png", ":/images/mime-image-x-generic.png"},
        {"script", ":/images/mime-text-x-generic.png", ":/images/mime-text-x-script.png"},
        {"notes.txt", ":/images/mime-text-x-generic.png", ":/images/mime-text-x-generic.png"},
        {"folder", ":/images/mime-text-x-generic.png", ":/images/mime-folder.png"},
        {"link", ":/images/mime-text-x-generic.png", ":/images/mime-text-x-generic.png"},
        {"fifo", ":/images/mime-text-x-generic.png", ":/images/mime-text-x-generic.png"},
        {"missing.ods", ":/images/mime-x-office-spreadsheet.png", ":/images/mime-x-office-spreadsheet.png"},
    };
    auto looksLike = [](ZRK_Pixmap* picture, const char* resource) {
        return picture && picture->GetImage().convertToFormat(QImage::Format_ARGB32) ==
                              QImage(QString::fromUtf8(resource)).convertToFormat(QImage::Format_ARGB32);
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ZRK_Pixmap* picture = nullptr;
        ASSERT_TRUE(byName.CreateFileTypeIconSmall(path.c_str(), &picture)) << c.name;
        EXPECT_TRUE(looksLike(picture, c.byName)) << c.name << " by name should look like " << c.byName;
        ASSERT_TRUE(specific.CreateFileTypeIconSmall(path.c_str(), &picture)) << c.name;
        EXPECT_TRUE(looksLike(picture, c.specific)) << c.name << " by itself should look like " << c.specific;
    }

    ZRK_Pixmap* kept = nullptr;
    ASSERT_TRUE(specific.CreateFileTypeIconSmall((dir + "/script").c_str(), &kept));
    auto copy = std::make_unique<ZRK_PixmapFactory>(specific);
    EXPECT_EQ(copy->GetFileSpecificIcons(), 1);
    ZRK_Pixmap* copied = nullptr;
    ASSERT_TRUE(copy->CreateFileTypeIconSmall((dir + "/script").c_str(), &copied));
    EXPECT_NE(copied, kept) << "the copy keeps pictures of its own";
    EXPECT_EQ(copied->GetImage(), kept->GetImage());

    ZRK_PixmapFactory assigned(nullptr);
    assigned = *copy;
    copy.reset(); // the source goes first: the assigned factory's pictures stay
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
    ZRK_Pixmap* again = nullptr;
    ASSERT_TRUE(assigned.CreateFileTypeIconSmall((dir + "/picture").c_str(), &again));
    EXPECT_TRUE(looksLike(again, ":/images/mime-image-x-generic.png"));
    const ZRK_PixmapFactory& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
    byName = assigned;
    EXPECT_EQ(byName.GetFileSpecificIcons(), 1);
    byName.SetFileSpecificIcons(0);
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
}
