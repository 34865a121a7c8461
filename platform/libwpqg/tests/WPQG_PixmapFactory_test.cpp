// The file-type pictures: kept once per kind; by what a file is where the
// user asks for it, read on threads of their own, never opening a FIFO or a
// device and never holding the asking thread on a file that does not answer.
#include "GuiTestKit.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapCache.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

const char kByName[] = ":/images/mime-text-x-generic.png";
const char kImage[] = ":/images/mime-image-x-generic.png";
const char kScript[] = ":/images/mime-text-x-script.png";

bool LooksLike(const ZRK_Pixmap* picture, const char* resource)
{
    return picture && picture->GetImage().convertToFormat(QImage::Format_ARGB32) ==
                          QImage(QString::fromUtf8(resource)).convertToFormat(QImage::Format_ARGB32);
}

void Write(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromUtf8(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(bytes);
}

QByteArray Png()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

// The picture of path once the factory has settled it (null when it did
// not within the kit's patience).
ZRK_Pixmap* Settled(ZRK_PixmapFactory* factory, const std::string& path)
{
    ZRK_Pixmap* picture = nullptr;
    int settled = 0;
    guitest::WaitFor([&] { return factory->CreateFileTypeIconSmall(path.c_str(), &picture, &settled) && settled; });
    return settled ? picture : nullptr;
}

// The names of the files of a folder that were opened since the watch began
// (inotify sees every kind of file opened, a FIFO and a device too).
class OpenWatch
{
  public:
    explicit OpenWatch(const std::string& dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0) inotify_add_watch(m_fd, dir.c_str(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    // Every open is queued before the open returns: what is read after a
    // probe answered holds whatever it opened.
    std::set<std::string> Opened()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                auto* event = reinterpret_cast<inotify_event*>(buffer + at);
                if (event->len) m_opened.insert(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_opened;
    }

  private:
    int m_fd;
    std::set<std::string> m_opened;
};

// Holds every open and read of one file (fanotify permission events) until
// Release: the thread that opens or reads it waits in the kernel, as on a
// network or FUSE mount that stopped answering. Keeps the thread id of each.
// Without Release a hold ends after the kit's patience, so that a test that
// fails never hangs.
class FileHold
{
  public:
    explicit FileHold(const std::string& path)
        : m_fan(fanotify_init(FAN_CLASS_CONTENT | FAN_REPORT_TID | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY)),
          m_wake(eventfd(0, EFD_CLOEXEC))
    {
        if (m_fan < 0 || m_wake < 0 ||
            fanotify_mark(m_fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
            m_error = errno;
            return;
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~FileHold()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
            m_released = true;
        }
        m_changed.notify_all();
        const uint64_t one = 1;
        if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0) ADD_FAILURE() << "cannot wake the hold";
        if (m_thread.joinable()) m_thread.join();
        if (m_fan >= 0) close(m_fan);
        if (m_wake >= 0) close(m_wake);
    }
    bool Holding() const { return m_thread.joinable(); }
    int Error() const { return m_error; }
    // The thread of the first access, once there was one (0 when none came
    // within the kit's patience).
    pid_t FirstAccess()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait_for(guard, std::chrono::milliseconds(guitest::kPatienceMs),
                           [this] { return !m_threads.empty(); });
        return m_threads.empty() ? 0 : m_threads.front();
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }

  private:
    void Serve()
    {
        for (;;) {
            pollfd fds[2] = {{m_fan, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t got = read(m_fan, buffer, sizeof buffer);
            if (got <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                std::unique_lock<std::mutex> guard(m_lock);
                m_threads.push_back(event->pid);
                m_changed.notify_all();
                m_changed.wait_for(guard, std::chrono::milliseconds(guitest::kPatienceMs),
                                   [this] { return m_released; });
                guard.unlock();
                fanotify_response answer = {event->fd, FAN_ALLOW};
                if (write(m_fan, &answer, sizeof answer) < 0) ADD_FAILURE() << "cannot answer the access";
                if (event->fd >= 0) close(event->fd);
            }
        }
    }

    int m_fan;
    int m_wake;
    int m_error = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<pid_t> m_threads;
    bool m_released = false;
    bool m_stop = false;
};

} // namespace

TEST(PixmapFactory, PicturesOfTheFileTypesKeptOncePerKind)
{
    ZRK_PixmapFactory factory(nullptr);
    struct Case {
        const char* path;
        const char* resource;
    } cases[] = {
        {"/srv/data/budget.xlsx", ":/images/mime-x-office-spreadsheet.png"},
        {"/srv/data/report.ods", ":/images/mime-x-office-spreadsheet.png"},
        {"/srv/data/photo.JPG", kImage},
        {"/srv/data/song.ogg", ":/images/mime-audio-x-generic.png"},
        {"/srv/data/backup.tar.gz", ":/images/mime-package-x-generic.png"},
        {"/srv/data/index.html", ":/images/mime-text-html.png"},
        {"/srv/data/run.sh", kScript},
        {"/srv/data/letter.odt", ":/images/mime-x-office-document.png"},
        {"/srv/data/projects/", ":/images/mime-folder.png"},
        {"/srv/data/no_extension", kByName},
    };
    ZRK_Pixmap* first = nullptr;
    for (const Case& c : cases) {
        ZRK_Pixmap* picture = nullptr;
        int settled = -1;
        ASSERT_EQ(factory.CreateFileTypeIconSmall(c.path, &picture, &settled), 1) << c.path;
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(settled, 1) << "a name is known at once";
        EXPECT_EQ(picture->GetImage().width(), 16) << c.path;
        EXPECT_TRUE(LooksLike(picture, c.resource)) << c.path << " should look like " << c.resource;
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
// not; links and missing files go by their names. Copies and assignments
// take the flag and the pictures, each freeing its own.
TEST(PixmapFactory, FileSpecificIconsAndCopies)
{
    const std::string dir = guitest::ScratchFolder("PixmapFactory");
    std::filesystem::create_directories(dir + "/folder");
    Write(dir + "/picture", Png());
    Write(dir + "/script", "#!/bin/sh\necho hello\n");
    Write(dir + "/notes.txt", Png()); // a name that tells wins over the content
    ASSERT_EQ(symlink((dir + "/picture").c_str(), (dir + "/link").c_str()), 0);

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
        {"picture", kByName, kImage},
        {"script", kByName, kScript},
        {"notes.txt", kByName, kByName},
        {"folder", kByName, ":/images/mime-folder.png"},
        {"link", kByName, kByName},
        {"missing.ods", ":/images/mime-x-office-spreadsheet.png", ":/images/mime-x-office-spreadsheet.png"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ZRK_Pixmap* picture = nullptr;
        ASSERT_TRUE(byName.CreateFileTypeIconSmall(path.c_str(), &picture)) << c.name;
        EXPECT_TRUE(LooksLike(picture, c.byName)) << c.name << " by name should look like " << c.byName;
        picture = Settled(&specific, path);
        EXPECT_TRUE(LooksLike(picture, c.specific)) << c.name << " by itself should look like " << c.specific;
    }

    ZRK_Pixmap* kept = Settled(&specific, dir + "/script");
    ASSERT_NE(kept, nullptr);
    auto copy = std::make_unique<ZRK_PixmapFactory>(specific);
    EXPECT_EQ(copy->GetFileSpecificIcons(), 1);
    ZRK_Pixmap* copied = Settled(copy.get(), dir + "/script");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, kept) << "the copy keeps pictures of its own";
    EXPECT_EQ(copied->GetImage(), kept->GetImage());

    ZRK_PixmapFactory assigned(nullptr);
    assigned = *copy;
    copy.reset(); // the source goes first: the assigned factory's pictures stay
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
    EXPECT_TRUE(LooksLike(Settled(&assigned, dir + "/picture"), kImage));
    const ZRK_PixmapFactory& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
    byName = assigned;
    EXPECT_EQ(byName.GetFileSpecificIcons(), 1);
    byName.SetFileSpecificIcons(0);
    EXPECT_EQ(assigned.GetFileSpecificIcons(), 1);
}

// A FIFO (with a writer waiting for a reader), a character device and a
// block device get the icons of their names and are never opened: opening
// them would wake the writer and run the devices' open handlers. The
// regular file beside them is opened (and read), which shows that the watch
// sees what the factory opens.
TEST(PixmapFactory, OnlyRegularFilesAreOpened)
{
    const std::string dir = guitest::ScratchFolder("PixmapSpecialFiles");
    Write(dir + "/picture", Png());
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    std::vector<std::string> special = {"fifo"};
    // A character device of no harm (the numbers of /dev/null), and the
    // block device that holds the scratch folder.
    if (mknod((dir + "/chars").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) special.push_back("chars");
    struct stat folder;
    ASSERT_EQ(stat(dir.c_str(), &folder), 0);
    if (major(folder.st_dev) != 0 && mknod((dir + "/blocks").c_str(), S_IFBLK | 0600, folder.st_dev) == 0)
        special.push_back("blocks");
    if (special.size() < 3) std::cerr << "this machine makes no device nodes: the FIFO only\n";

    std::atomic<bool> writerWoke{false};
    std::thread writer([&] {
        const int fd = open((dir + "/fifo").c_str(), O_WRONLY | O_CLOEXEC);
        writerWoke = true;
        if (fd >= 0) close(fd);
    });
    OpenWatch watch(dir);
    ASSERT_TRUE(watch.Watching());
    ZRK_PixmapFactory specific(nullptr);
    specific.SetFileSpecificIcons(1);
    for (const std::string& name : special)
        EXPECT_TRUE(LooksLike(Settled(&specific, dir + "/" + name), kByName)) << name;
    EXPECT_TRUE(LooksLike(Settled(&specific, dir + "/picture"), kImage));
    EXPECT_EQ(watch.Opened(), std::set<std::string>({"picture"}));
    EXPECT_FALSE(writerWoke) << "the writer still waits for a reader";
    // The test's own reader lets the writer go.
    const int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) close(reader);
}

// A file whose open and read wait in the kernel (held here, as a stalled
// network or FUSE mount holds them) is read on a thread of the factory's,
// never the asking one: the asker gets the icon of the name at once, and
// again without a wait while the read is held; other files (one queued
// behind it by another asking thread too) are read meanwhile; the content's
// icon comes once the read goes through.
TEST(PixmapFactory, AFileThatDoesNotAnswerHoldsNoAsker)
{
    const std::string dir = guitest::ScratchFolder("PixmapHeldFile");
    const std::string held = dir + "/held";
    Write(held, Png());
    Write(dir + "/script", "#!/bin/sh\necho hello\n");
    FileHold hold(held);
    if (!hold.Holding()) GTEST_SKIP() << "no fanotify permission events here: " << strerror(hold.Error());

    ZRK_PixmapFactory specific(nullptr);
    specific.SetFileSpecificIcons(1);
    const pid_t asker = gettid();
    // A second asker (a loader thread) asks for another file as soon as the
    // held one is being looked at: it queues behind it.
    std::thread loader([&] {
        hold.FirstAccess();
        ZRK_Pixmap* other = nullptr;
        specific.CreateFileTypeIconSmall((dir + "/script").c_str(), &other);
    });
    ZRK_Pixmap* picture = nullptr;
    int settled = -1;
    ASSERT_TRUE(specific.CreateFileTypeIconSmall(held.c_str(), &picture, &settled));
    loader.join();
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(LooksLike(picture, kByName)) << "the name's icon while the file does not answer";
    const pid_t reader = hold.FirstAccess();
    ASSERT_NE(reader, 0) << "the file was looked at";
    EXPECT_NE(reader, asker) << "the asking thread never opens the file";
    // Asked again while held: the name's icon, without waiting on the file.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(specific.CreateFileTypeIconSmall(held.c_str(), &picture, &settled));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(LooksLike(Settled(&specific, dir + "/script"), kScript))
        << "the file queued behind the held one is read meanwhile";
    hold.Release();
    EXPECT_TRUE(LooksLike(Settled(&specific, held), kImage));
}
