#pragma once
// The connection to a server: host, port, user name and password.
//
// The password given (the one remembered from the last connection) is never
// shown back: the field starts empty and says that one is remembered; left
// empty, GetData hands out the remembered one; typed, the new one. The
// dialog's copy is wiped when it is destroyed. OK is refused while the host
// or the user name is empty. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QSpinBox;

class ZRK_ClientConnectDlg : public QDialog
{
    Q_OBJECT

  public:
    // icon is a resource (":/images/connect_48px.png" or a bare name); the
    // texts may be null.
    ZRK_ClientConnectDlg(QWidget* parent, const char* title, const char* icon, const char* host, uint16_t port,
                         const char* user, const char* password);
    ~ZRK_ClientConnectDlg() override;

    // Copies the four values into the caller's buffers of 260 bytes each
    // (ZRK_NAME_SIZE); 0 when a value does not fit whole or the host or the
    // user name is empty.
    int GetData(char* host, uint16_t* port, char* user, char* password);

    QLineEdit* GetHostEdit() const { return m_host; }
    QLineEdit* GetUserEdit() const { return m_user; }
    QLineEdit* GetPasswordEdit() const { return m_password; }
    QSpinBox* GetPortEdit() const { return m_port; }

    void accept() override;

  private:
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    std::string m_remembered;
};
