/*
 * Lets a later copy of the program find the first one through a local socket and hand over to it.
 * Claim takes the lock file, asks on the socket through AskRunning and, if no answer comes,
 * listens there itself. Serve answers in the first copy from its event loop and emits Activated.
 * Without a private folder the socket path stays empty and Claim only reports that.
 */
#include "window/WPQ_SingleInstance.h"

#include "ZRK_Fd.h"
#include "ZRK_Report.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The whole exchange: one request line, one reply line. Both ends compare these bytes, so a change
// has to reach both.
const char kActivate[] = "activate\n";
const char kDone[] = "ok\n";
// The limit of each single wait, not of the whole exchange; the calling thread blocks meanwhile.
constexpr int kWaitMs = 2000;

// A folder that only this user can enter and that this user owns.
bool IsPrivateDir(const QByteArray& path)
{
    struct stat st;
    // lstat does not follow a link, so a link fails the folder test. Mode 0700 passes; 0750 leaves
    // 050 under the mask and fails.
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// The account of the peer of a local socket, or -1.
long PeerUid(QLocalSocket* socket)
{
    struct ucred credentials;
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
    return long(credentials.uid);
}

} // namespace

WPQ_SingleInstance::WPQ_SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    QString dir = RuntimeDir();
    if (!dir.isEmpty()) m_socketPath = dir + "/" + name + ".socket";
}

WPQ_SingleInstance::~WPQ_SingleInstance()
{
    if (m_server) m_server->close(); // removes the socket file
}

QString WPQ_SingleInstance::RuntimeDir()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateDir(runtime)) return QString::fromLocal8Bit(runtime);
    QByteArray fallback = QByteArray("/tmp/vandra-") + QByteArray::number(uint(getuid()));
    // The folder is normally there from an earlier start, so EEXIST goes on to the check below.
    if (mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) return QString();
    // Someone else's folder of that name (or a link) is never used.
    return IsPrivateDir(fallback) ? QString::fromLocal8Bit(fallback) : QString();
}

int WPQ_SingleInstance::IsServing() const
{
    return m_server && m_server->isListening() ? 1 : 0;
}

int WPQ_SingleInstance::Claim()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (m_socketPath.isEmpty()) {
        report(ZRK_LEVEL_WARNING, "No private runtime folder: the program does not check for a running copy.");
        return 0;
    }
    // A serving copy must not ask itself: AskRunning would block the very thread that has to run
    // Serve, and the live socket would then be removed as a dead one.
    if (IsServing()) return 0;
    QByteArray lockPath = QFile::encodeName(m_socketPath + ".lock");
    ZRK_Fd lock(open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Waits until another copy has finished its own Claim. The lock file is left in place, since
    // two copies could otherwise hold locks on different files of the same name.
    if (!lock.IsOpen() || flock(lock.Get(), LOCK_EX) != 0) {
        report(ZRK_LEVEL_WARNING, "Cannot lock %s: the program does not check for a running copy.",
               lockPath.constData());
        return 0;
    }
    int result = AskRunning();
    if (result == 0) {
        // Nobody answers on the name: a socket file left by a copy that ended
        // without closing is in the way.
        QLocalServer::removeServer(m_socketPath);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // Done while the lock is held, so a copy waiting for it finds the name already taken. If
        // listening fails, the result stays 0 and the program runs without serving.
        if (m_server->listen(m_socketPath)) {
            connect(m_server, &QLocalServer::newConnection, this, &WPQ_SingleInstance::Serve);
        } else {
            report(ZRK_LEVEL_WARNING, "Cannot listen on %s: %s", QFile::encodeName(m_socketPath).constData(),
                   m_server->errorString().toUtf8().constData());
            delete m_server;
            m_server = nullptr;
        }
    }
    flock(lock.Get(), LOCK_UN);
    return result;
}

int WPQ_SingleInstance::AskRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kWaitMs)) return 0;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kWaitMs)) return 0;
    // sizeof counts the closing zero, so this waits for 3 bytes; they may come in pieces.
    while (socket.bytesAvailable() < qint64(sizeof kDone - 1))
        if (!socket.waitForReadyRead(kWaitMs)) return 0;
    return socket.readAll().startsWith(kDone) ? 1 : 0;
}

void WPQ_SingleInstance::Serve()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Connected before the account check, so that a socket aborted there is deleted too.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (PeerUid(socket) != long(getuid())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // The request has 9 bytes. A peer that sends more than 64 without a line end is
                // cut off, which bounds what is kept for it.
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            if (socket->readLine(64) == kActivate) {
                socket->write(kDone);
                // The reply goes out before Activated, so the later copy need not wait for what
                // the connected slots do.
                socket->flush();
                emit Activated();
            }
            socket->disconnectFromServer();
        });
    }
}
