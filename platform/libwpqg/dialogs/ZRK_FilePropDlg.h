#pragma once
// The properties of one file or folder: name, type, location, size and size
// on disk (for a folder: what it holds directly), link target, times,
// owner, group, permissions and attributes. Read once, by Init, without
// following a symbolic link and without opening the file. GUI thread only.
#include <QDialog>

class QFormLayout;
class QLabel;

class ZRK_FilePropDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit ZRK_FilePropDlg(QWidget* parent);

    // Reads the properties of path (a folder when directory is non-zero, a
    // file otherwise: the kind on disk decides what is shown). Non-zero
    // when they could be read; 0 (reported at level 5) when the path cannot
    // be examined.
    int Init(const char* path, int directory);
    // The text of a row ("Size", "Owner", ...); empty when not shown.
    QString GetValue(const QString& label) const;

  private:
    void AddRow(const QString& label, const QString& value);

    QLabel* m_icon;
    QLabel* m_name;
    QFormLayout* m_rows;
};
