#pragma once
// The keyboard shortcut of a profile: one key combination pressed into the
// field (Clear removes it). OK is refused while the key belongs to a program
// action or to another profile, saying which. The key text is the toolkit's
// portable form ("Ctrl+Shift+F5"), as the key handlers compare it.
// GUI thread only.
#include <QDialog>

#include <string>

class QKeySequenceEdit;
class QLabel;
class WPQ_ConfigUser;

class ZRK_ShortcutDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ShortcutDlg(QWidget* parent, WPQ_ConfigUser* userConfig, const char* profileName, const char* shortcut);

    // The key text chosen ("" for none); valid after the dialog was accepted.
    const char* GetNewKey() const { return m_key.c_str(); }
    QKeySequenceEdit* GetEdit() const { return m_edit; }

    // Who holds key besides the profile: "" when nobody.
    QString Holder(const QString& key) const;

    void accept() override;

  private:
    void KeyChanged();

    WPQ_ConfigUser* m_userConfig;
    std::string m_profile;
    std::string m_key;
    QKeySequenceEdit* m_edit;
    QLabel* m_state;
};
