#pragma once
// A password field that never shows the stored password back: it starts
// empty, says whether one is stored, and Forget drops the stored one. The
// outcome is Keep (nothing typed, the stored one stays), Typed (the new
// text) or Forgotten (no password). What was typed is cleared when the
// field dies. GUI thread only.
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

class WPQ_SecretEdit : public QWidget
{
    Q_OBJECT

  public:
    enum Outcome { Keep, Typed, Forgotten };

    explicit WPQ_SecretEdit(QWidget* parent);
    ~WPQ_SecretEdit() override;

    // Whether a password is stored (only whether: never the password).
    void SetStored(bool stored);
    Outcome GetOutcome() const;
    // Writes the outcome into buffer (size bytes): the stored text for Keep
    // (stored may be null), the typed text, or "". 0 when it does not fit
    // whole (buffer left unchanged).
    int Resolve(const char* stored, char* buffer, uint32_t size) const;
    QLineEdit* GetEdit() const { return m_edit; }
    QToolButton* GetForgetButton() const { return m_forget; }

  private:
    void ShowState();

    QLineEdit* m_edit;
    QToolButton* m_forget;
    bool m_stored = false;
    bool m_forgotten = false;
};
