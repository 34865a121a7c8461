#pragma once
// Name and value pairs of a configuration object (the fields of
// "FileSystemInfo", of a report's results, ...) under a status line, with
// Close. Nested objects follow as headed groups. GUI thread only.
#include <QDialog>

#include <cstdint>

class QTreeWidget;
class ZRK_ConfigObj;
class ZRK_StatusLabel;

class ZRK_InfoDlg : public QDialog
{
    Q_OBJECT

  public:
    // title (may be null) names the window; the status line is set apart.
    explicit ZRK_InfoDlg(QWidget* parent, const char* title = nullptr);

    int SetStatusString(uint32_t kind, const char* text);
    // Replaces the rows with the object's fields, in their order. 0 for a
    // null object (the list is then empty).
    int UpdateInfo(ZRK_ConfigObj* info);

    QTreeWidget* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  protected:
    // The label a field is shown under; derived dialogs name fields their way.
    virtual QString LabelOf(const char* name) const;
    // The text a field's value is shown as.
    virtual QString ValueOf(const char* name, const char* value) const;

  private:
    ZRK_StatusLabel* m_status;
    QTreeWidget* m_list;
};
