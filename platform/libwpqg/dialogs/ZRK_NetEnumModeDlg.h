#pragma once
// How a network classification searches: what is shown afterwards (kind 0
// the shares found, 1 the servers with their shares) and how shares are
// listed (mode 0 with the disk space of each, 1 only their names).
// GUI thread only.
#include <QDialog>

#include <cstdint>

class QRadioButton;

class ZRK_NetEnumModeDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit ZRK_NetEnumModeDlg(QWidget* parent);

    int FillDialog(uint32_t kind, uint32_t mode);
    int GetData(uint32_t* kind, uint32_t* mode) const;

    QRadioButton* GetServersButton() const { return m_servers; }
    QRadioButton* GetNamesOnlyButton() const { return m_names; }

  private:
    QRadioButton* m_shares;
    QRadioButton* m_servers;
    QRadioButton* m_space;
    QRadioButton* m_names;
};
