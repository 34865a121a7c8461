#pragma once
// The servers and NAS devices a search found, to choose whose shares are
// listed next: one row each with a check box (the server's selected flag),
// and how the shares are listed (mode 0 with the disk space of each share,
// opening each; 1 only their names, faster). OK is refused while no server
// is checked. GUI thread only.
#include <QDialog>

#include <cstdint>

class QComboBox;
class QTreeWidget;
class ZRK_NetEnumManager;
class ZRK_StatusLabel;

class ZRK_NetServersDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetServersDlg(QWidget* parent, ZRK_NetEnumManager* manager);

    int FillDialog();
    // The listing mode; 1.
    int GetData(uint32_t* mode) const;
    QTreeWidget* GetList() const { return m_list; }
    QComboBox* GetModeBox() const { return m_mode; }

    void accept() override;

  private:
    void UpdateStatusLine();

    ZRK_NetEnumManager* m_manager;
    ZRK_StatusLabel* m_status;
    QTreeWidget* m_list;
    QComboBox* m_mode;
};
