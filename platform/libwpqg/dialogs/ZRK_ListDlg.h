#pragma once
// The choice of one value from a list, each shown with how often it occurs
// (the values of a report field, for a filter).
//
// Built as (parent, title, icon resource or null). UpdateDialog fills the
// list from a configuration object: one field per value, named by the value
// and holding its count, in the object's order. exec returns 1 when a value
// was chosen (OK or a double click on a row); OK stays disabled until a row
// is selected. GUI thread only.
#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class ZRK_ConfigObj;

class ZRK_ListDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ListDlg(QWidget* parent, const char* title, const char* icon);

    // Replaces the rows with the fields of values. 0 for a null object (the
    // list is then empty).
    int UpdateDialog(ZRK_ConfigObj* values);
    // Copies the chosen value, byte for byte as the field named it, into
    // buffer. 0 when no row is chosen or the value does not fit whole.
    int GetData(char* buffer, uint32_t size) const;

    QTreeWidget* GetList() const { return m_list; }

  private:
    QTreeWidget* m_list;
    QPushButton* m_ok;
};
