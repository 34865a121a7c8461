#pragma once
// The status line of a dialog: an icon of a numbered kind beside a sentence.
// The kinds are numbered as the stored and spoken tables of the system give
// them (Kind); any other number shows the information icon.
// `highlight` set to 1 draws the sentence in bold at the next SetStatusString.
// GUI thread only.
#include <QWidget>

#include <cstdint>

class QLabel;

class ZRK_StatusLabel : public QWidget
{
    Q_OBJECT

  public:
    // The kinds of a status line. kAttention, kNotice and kAction show the
    // same icon; they stay apart because the tables that name a kind do.
    enum Kind : uint32_t {
        kInfo = 0,
        kDone = 1,
        kAttention = 2,
        kFilter = 3,
        kBusy = 4,
        kFailed = 5,
        kNotice = 6,
        kAction = 7,
    };

    explicit ZRK_StatusLabel(QWidget* parent = nullptr);

    // Shows text (UTF-8) with the icon of kind; flags are kept for callers
    // that pass 0 and change nothing. Returns 1.
    int SetStatusString(uint32_t kind, const char* text, uint32_t flags = 0);
    void SetFontSize(int pointSize);
    void SetBoldFont(int bold);

    uint32_t GetKind() const { return m_kind; }
    QString GetText() const;
    // The icon resource of a kind.
    static const char* IconOf(uint32_t kind);

    int highlight = 0;

  private:
    QLabel* m_icon;
    QLabel* m_text;
    uint32_t m_kind = 0;
};
