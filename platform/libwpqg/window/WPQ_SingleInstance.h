#pragma once
// One running copy of a GUI program per user. The first copy listens on a
// local socket named after the program in the user's private runtime folder
// ($XDG_RUNTIME_DIR, else /tmp/vandra-<uid>, made 0700 and used only when it
// is the user's own and nobody else may enter it); a later copy connects,
// asks the first to show itself and learns that it should end.
//
// Claim is the whole check, made under a lock file so that two copies
// starting together cannot both take the name; a socket left behind by a
// copy that crashed is removed. Only connections from the same user are
// served (the folder's permissions, and the peer's account is checked).
// The first copy emits Activated() for every later start. GUI thread only.
#include <QObject>
#include <QString>

class QLocalServer;

class WPQ_SingleInstance : public QObject
{
    Q_OBJECT

  public:
    // name is a plain word ("vandrac").
    explicit WPQ_SingleInstance(const QString& name, QObject* parent = nullptr);
    ~WPQ_SingleInstance() override;

    // 1 when another copy runs and was asked to show itself (this one should
    // end); 0 when this copy is the first and now serves the name, or when
    // the check cannot be made (then the program just runs).
    int Claim();
    // The socket path of the name.
    QString GetSocketPath() const { return m_socketPath; }
    int IsServing() const;

  signals:
    void Activated();

  private slots:
    void Serve();

  private:
    // The user's private folder for the socket, or empty.
    static QString RuntimeDir();
    int AskRunning();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
