#pragma once
// What the pages of the options dialog are made of, so that they line up
// alike: rows of a label and an editor 24 pixels high, count fields, lists
// whose index is the stored code, the small "..." buttons, and the lists of
// rows. GUI thread only.
#include <QStringList>

#include <cstdint>

class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace ZRK_ClsPageKit
{

// Every row of a page is this high; the first label of a page this wide.
constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 158;
// Gives the first label of a page kLabelWidth, or its text's width where
// that is more in the desktop's fonts. The label.
QLabel* SetFirstLabelWidth(QLabel* label);

// A label (text) in column 0 and editor in column 1 of row, or, with
// wide set, over columns 0-1 and 2-3. Returns the label.
QLabel* AddRow(QGridLayout* grid, int row, const char* text, QWidget* editor, bool wide = false);
// A count field of minimum to maximum showing value.
QSpinBox* NewCount(QWidget* parent, int minimum, int maximum, int value);
// Shows a stored count, clamped to the field's range.
void SetCount(QSpinBox* field, uint32_t value);
// A list of texts whose index is the code they stand for.
QComboBox* NewList(QWidget* parent, const QStringList& texts);
// The index of a stored code in such a list; -1 (no item) for a code the
// list does not offer.
int IndexOf(const QComboBox* list, uint32_t code);
// A 24 x 24 tool button with the plain look where the desktop draws none.
QToolButton* NewSmallButton(QWidget* parent, const char* text, const char* icon, const char* tip);
// A list of rows in the one list style, items not expandable, no sorting,
// with the headers and the column widths given.
QTreeWidget* NewRows(QWidget* parent, const QStringList& headers, const QList<int>& widths);

} // namespace ZRK_ClsPageKit
