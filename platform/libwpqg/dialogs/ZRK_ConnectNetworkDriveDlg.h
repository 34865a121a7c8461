#pragma once
// The connection of a network share as a drive: the share ("//host/share"),
// the drive name it gets (one of the free ones, or none) and, when the share
// needs an account other than the ones already known for it, the user name
// and password. The free drive names are this computer's until
// UpdateAvailableDiskLetters hands in a server's list (the folder the
// drives appear in, and the free names). The password is never prefilled.
// GUI thread only.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class ZRK_ConnectNetworkDriveDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ConnectNetworkDriveDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig);
    ~ZRK_ConnectNetworkDriveDlg() override;

    // Takes the free drive names of a list ("Folder" and "Letter" fields);
    // the list stays the caller's. 1.
    int UpdateAvailableDiskLetters(ZRK_ConfigObj* letters);
    // The four texts into buffers of 260 bytes each: the drive name ("" for
    // none), the share, and the user name and password ("" unless a login
    // was asked for). 0 when a text does not fit.
    int GetData(char* localName, char* remoteName, char* userName, char* password);

    QLineEdit* GetShareEdit() const { return m_share; }
    QComboBox* GetLetters() const { return m_letters; }
    QCheckBox* GetLoginBox() const { return m_login; }
    QLineEdit* GetUserEdit() const { return m_user; }
    QLineEdit* GetPasswordEdit() const { return m_password; }

    void accept() override;

  private:
    void FillLetters(ZRK_ConfigObj* letters);

    QLineEdit* m_share;
    QComboBox* m_letters;
    QLabel* m_folder;
    QCheckBox* m_login;
    QLineEdit* m_user;
    QLineEdit* m_password;
};
