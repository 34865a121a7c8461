#pragma once
// The pieces every dialog of the library is made of, so that they look and
// behave alike: the frame (modal, title, icon, 12-pixel margins), lists in
// the one list style, the OK/Cancel row, the sunken line, the rows and
// columns of buttons around a list, combo boxes whose items carry codes,
// and the copies of typed texts into the fixed buffers of the records
// (whole or refused for names that must not change, cut at a character
// boundary for the rest). GUI thread only.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QAbstractButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace WPQ_DialogKit
{

// Makes dialog modal with title and icon (a resource name, may be null) and
// gives it its main layout.
QVBoxLayout* NewFrame(QDialog* dialog, const char* title, const char* icon);
// A list in the library's style: no root decoration, uniform rows, the
// selection colours; several rows may be selected when multi is set.
QTreeWidget* NewList(QWidget* parent, const QStringList& headers, bool multi);
// The same style given to a list made elsewhere (a subclass).
void SetUpList(QTreeWidget* list, const QStringList& headers, bool multi);
// OK and Cancel at the bottom of layout (okText renames OK); OK accepts
// unless the dialog's accept is overridden.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout, const char* okText = nullptr);
// One button at the bottom of layout, named text, that accepts dialog.
QDialogButtonBox* AddAcceptButton(QDialog* dialog, QBoxLayout* layout, const char* text);
// The body of a dialog that speaks from beside a picture: the icon drawn
// at size pixels at the top left of a row that is added to layout; what
// the dialog says goes into the row after it.
QHBoxLayout* AddPictureRow(QWidget* parent, QBoxLayout* layout, const char* icon, int size);
// A sunken horizontal line (height pixels high when given).
void AddLine(QWidget* parent, QBoxLayout* layout, int height = 0);
// A count beside a list (reports, tasks): text in a sunken panel 22
// pixels high.
QLabel* NewCountLabel(QWidget* parent, const char* text);
// "Select All" and "Unselect All" in a row under a list whose rows have
// check boxes in column 0: they check or clear every row the user may
// check (a row whose box is fixed stays as it is).
void AddCheckAllRow(QWidget* parent, QBoxLayout* layout, QTreeWidget* list);
// A button of the column beside a list (Add, Edit, Delete ...): icon and
// text, added to column, its click running click. It is no default button,
// so Return still goes to OK.
QPushButton* AddSideButton(QWidget* parent, QBoxLayout* column, const char* icon, const char* text,
                           std::function<void()> click);
// A titled group with a form layout inside; the group is added to layout.
QFormLayout* AddGroup(QWidget* parent, QBoxLayout* layout, const char* title, QGroupBox** group = nullptr);

// The text of a record (UTF-8, null as empty).
QString Text(const char* text);
// Copies text as UTF-8 into buffer: 0 when it does not fit whole (names
// and paths are never cut).
int CopyWhole(const QString& text, char* buffer, uint32_t size);
// Copies text as UTF-8, cut at a character boundary to fit.
void CopyCut(const QString& text, char* buffer, uint32_t size);

// Makes edit hold at most what a record's buffer of bufferSize bytes holds
// with its NUL: typing or pasting that would make the UTF-8 form longer is
// refused whole (a character is never cut), and so is a text of more than
// maxCharacters characters (UTF-16 units, as QLineEdit counts them) when
// that is given. A text put in by setText is not checked.
void LimitBytes(QLineEdit* edit, uint32_t bufferSize, int maxCharacters = 0);
// true when edit's validator refuses text (a text put in by the program
// checked as if typed).
bool IsRefused(const QLineEdit* edit, const QString& text);
// Return or Enter (without modifiers) in a dialog whose buttons are tool
// buttons, which take no part in the default-button handling: clicks the
// focused button, else main. true when the key was taken. A list that opens
// its row on the key takes it first (see IsEnterKey).
bool HandleEnter(QKeyEvent* event, QAbstractButton* main);
// Return or Enter without modifiers (the keypad's too): the key that opens a
// list's current row where the list does that, else clicks the default.
bool IsEnterKey(const QKeyEvent* event);
// Makes button the one Return or Enter clicks when no widget of dialog takes
// the key (the focused button when a button has the focus): Qt's default
// for a push button; for a tool button, which takes no part in Qt's default
// handling, a filter of the dialog's runs HandleEnter. The button carries
// the property "wpqDefaultButton" (the screen checks look for it).
void SetDefaultButton(QDialog* dialog, QAbstractButton* button);
// Says that Return in dialog clicks no button on purpose: a run in progress
// (the key must not stop it) or a window over a view (the key opens the
// view's row). The screen checks then ask for no default button.
void SetNoDefaultButton(QDialog* dialog);

// Shows on bar the share of a work done, 0 to 100, or, while there is no
// figure (known 0), a busy bar that says only that the work goes on.
void ShowProgress(QProgressBar* bar, int known, uint32_t percent);

// A work that stopped or failed before its end: the bar keeps the share it
// showed (the work did not reach the whole), and a busy bar stops, empty.
void StopProgress(QProgressBar* bar);

// Makes a tool button open menu at once when pressed. When the menu closes
// away from the button (an entry was chosen, perhaps opening a dialog that
// holds the mouse), the button is told that the mouse left: otherwise it
// stays drawn as hovered until the mouse comes by again.
void AttachMenu(QToolButton* button, QMenu* menu);

// Adds an item whose data is code; selects the item of a code.
void AddCode(QComboBox* combo, const QString& text, uint32_t code, const char* icon = nullptr);
void SelectCode(QComboBox* combo, uint32_t code);
// The code of the current item; 0 when there is none.
uint32_t CurrentCode(QComboBox* combo);

} // namespace WPQ_DialogKit
