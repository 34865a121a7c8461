#pragma once
// The hosts whose shares are to be listed: names or addresses (with
// ":port" where the server listens elsewhere) separated by blanks, commas
// or semicolons, and how the shares are listed (mode 0 with the disk space
// of each share; 1 only their names). OK is refused without a host.
// GUI thread only.
#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;

class ZRK_NetEnumSharesDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetEnumSharesDlg(QWidget* parent, const char* title);

    // Starts with no host and mode 0; 1.
    int FillDialog();
    // The mode and the hosts as typed (trimmed) into text (size bytes); 0
    // when there is no host or the text does not fit.
    int GetData(uint32_t* mode, char* text, uint32_t size) const;

    QLineEdit* GetHostsEdit() const { return m_hosts; }
    QComboBox* GetModeBox() const { return m_mode; }

    void accept() override;

  private:
    QLineEdit* m_hosts;
    QComboBox* m_mode;
};
