#pragma once
// The options of a kind of mail: its subject (empty: the sender's own
// subject naming the command) and, when the kind offers more than one, the
// format of the attached report. The options given are changed only by
// GetOptions, after the dialog was accepted; the flags stay as they were
// (no sender reads them). GUI thread only.
#include <QDialog>

class QComboBox;
class QLineEdit;
class ZRK_EmailOptions;

class ZRK_EmailOptionsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_EmailOptionsDlg(QWidget* parent, const char* title, ZRK_EmailOptions* options);

    // Shows the options; 1.
    int FillDialog();
    // Writes the fields into the options; 0 when there are none.
    int GetOptions();

    QLineEdit* GetSubjectEdit() const { return m_subject; }
    QComboBox* GetFormats() const { return m_formats; }

  private:
    ZRK_EmailOptions* m_options;
    QLineEdit* m_subject;
    QComboBox* m_formats;
};
