#pragma once
// One or more one-line text entries, each under its label, with OK and
// Cancel. exec returns 1 for OK. mode 0 shows the texts; mode 1 hides them
// as they are typed (passwords). GUI thread only.
#include <QDialog>

#include <cstdint>
#include <vector>

class QLineEdit;
class QVBoxLayout;

class ZRK_EntryDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_EntryDlg(QWidget* parent, const char* title, int mode = 0);

    // Adds an entry with its label and initial text (UTF-8); at most
    // maxLength characters can be typed. Returns 1.
    int AddEntry(const char* label, const char* initial, uint32_t maxLength);
    // Copies the text of entry index as UTF-8 into buffer. 0 when there is no
    // such entry or the whole text does not fit: a cut name could name
    // another object.
    int GetData(uint32_t index, char* buffer, uint32_t size) const;
    QLineEdit* GetEntry(uint32_t index) const;

    // Asks for one text under label (title over it, initial text given):
    // 1 when accepted with a non-empty text that fits out (size bytes).
    static int AskText(QWidget* parent, const char* title, const char* label, const char* initial, char* out,
                       uint32_t size);

  private:
    int m_mode;
    QVBoxLayout* m_entries;
    std::vector<QLineEdit*> m_lines;
};
