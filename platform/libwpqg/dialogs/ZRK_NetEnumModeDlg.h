#pragma once
// How a network classification searches: what is shown afterwards (kind 0
// the shares found, 1 the servers with their shares), how shares are listed
// (mode 0 with the disk space of each, 1 only their names), and the hosts
// to visit besides those the search discovers (names or addresses, with
// ":port" where the server listens elsewhere; blanks, commas or semicolons
// between them: ZRK_NetEnumManager::SetHostList reads them). The host list
// starts empty. GUI thread only.
#include <QDialog>

#include <cstdint>

class QLineEdit;
class QRadioButton;

class ZRK_NetEnumModeDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit ZRK_NetEnumModeDlg(QWidget* parent);

    int FillDialog(uint32_t kind, uint32_t mode);
    int GetData(uint32_t* kind, uint32_t* mode) const;
    // The hosts as typed (trimmed) into buffer (size bytes); 0 with an empty
    // buffer when they do not fit.
    int GetHostList(char* buffer, uint32_t size) const;

    QRadioButton* GetServersButton() const { return m_servers; }
    QRadioButton* GetNamesOnlyButton() const { return m_names; }
    QLineEdit* GetHostsEdit() const { return m_hosts; }

  private:
    QRadioButton* m_shares;
    QRadioButton* m_servers;
    QRadioButton* m_space;
    QRadioButton* m_names;
    QLineEdit* m_hosts;
};
