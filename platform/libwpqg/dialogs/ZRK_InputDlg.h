#pragma once
// The choice of one input: a directory (or a file), typed or, for inputs on
// this computer, picked with the desktop's file chooser.
//
// Built as (parent, title, directory, local): directory 1 asks for a folder,
// 0 for a file; local 1 offers "Browse ..." (the chooser sees only this
// computer's files, so inputs of a server are typed). exec returns 1 for OK,
// which stays disabled while the entry is empty. GUI thread only.
#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

class ZRK_InputDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_InputDlg(QWidget* parent, const char* title, int directory, int local);

    // Puts text (UTF-8) into the entry. Returns 1.
    int FillDialog(const char* text);
    // Copies the entry as UTF-8 into buffer; trim 1 first drops the blanks,
    // tabs and line ends typed around it (0 keeps the text exactly: file
    // names may begin or end with a blank). 0 when the result is empty or
    // does not fit whole: a cut path names another file.
    int GetInputValue(char* buffer, uint32_t size, int trim) const;

    QLineEdit* GetEntry() const { return m_entry; }
    QPushButton* GetBrowseButton() const { return m_browse; }

  private slots:
    void Browse();

  private:
    int m_directory;
    QLineEdit* m_entry;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok;
};
