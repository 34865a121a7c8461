#pragma once
// Mnemonics: the underlined letter with which Alt and the letter reach a
// menu of the menu bar or a dialog's button, and the letter alone an entry
// of an open menu. The programs write their texts without them; each menu
// and each dialog gets its letters when it shows (WPQ_WindowPolicy), one
// letter per entry or button and none twice among what shows together: a
// word's first letter where it is free, else another of its letters. A text
// that has a mnemonic keeps it. GUI thread only.
#include <QSet>
#include <QString>

class QAbstractButton;
class QWidget;

namespace WPQ_Mnemonics
{

// The text as drawn: the mark of a mnemonic removed ("&&" stands for one
// '&'), and of a menu entry the key after its tab.
QString Plain(const QString& text);
// The letter of text's mnemonic in lower case; a null QChar when it has
// none.
QChar LetterOf(const QString& text);
// text with a mnemonic on a letter that is not in taken, which is added to
// taken; text as it was when it has one (its letter is added) or when every
// letter of it is taken. Only what comes before a tab is looked at.
QString Give(const QString& text, QSet<QChar>* taken);
// Gives the entries of a QMenu or QMenuBar that have none a mnemonic.
void AssignMenu(QWidget* menu);
// Gives the buttons of dialog that show a text and have none a mnemonic:
// the buttons outside its stacked pages (and tabs) share one set of
// letters, each page's buttons take theirs from what the others leave.
void AssignButtons(QWidget* dialog);
// Gives button a new text while its dialog is open (Stop that becomes
// Close): the text gets a mnemonic of its dialog's free letters.
void Rename(QAbstractButton* button, const QString& text);

} // namespace WPQ_Mnemonics
