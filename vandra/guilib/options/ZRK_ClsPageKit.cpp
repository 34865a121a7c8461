/*
 * Builds the shared widgets of the option pages and converts between stored unsigned values and
 * what the widgets show. The functions keep no state. SetCount and IndexOf accept any stored
 * number, so pages can pass a command's values straight in.
 */
#include "options/ZRK_ClsPageKit.h"

#include "ZRK_System.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include <algorithm>

namespace ZRK_ClsPageKit
{

QLabel* SetFirstLabelWidth(QLabel* label)
{
    // A text 140 pixels wide still gets 158, and one of 190 gets 190, so it is not cut off.
    label->setFixedWidth(std::max(kLabelWidth, label->sizeHint().width()));
    return label;
}

QLabel* AddRow(QGridLayout* grid, int row, const char* text, QWidget* editor, bool wide)
{
    // The grid must already be installed on a page, as that page becomes the label's parent.
    auto* label = new QLabel(text, grid->parentWidget());
    label->setFixedHeight(kRowHeight);
    editor->setFixedHeight(kRowHeight);
    grid->addWidget(label, row, 0, 1, wide ? 2 : 1);
    grid->addWidget(editor, row, wide ? 2 : 1, 1, wide ? 2 : 1);
    label->setBuddy(editor);
    return label;
}

QSpinBox* NewCount(QWidget* parent, int minimum, int maximum, int value)
{
    auto* field = new QSpinBox(parent);
    // The range has to come before the value: a new spin box ends at 99 and would cut 1000000 down
    // to that.
    field->setRange(minimum, maximum);
    field->setValue(value);
    return field;
}

void SetCount(QSpinBox* field, uint32_t value)
{
    // The clamping is done unsigned and before the cast, because a stored 3000000000 does not fit
    // an int; in a field of 1 to 1000000 it shows as 1000000. A negative bound counts as 0 so that
    // it does not wrap to a huge number.
    uint32_t low = uint32_t(std::max(field->minimum(), 0));
    uint32_t high = uint32_t(std::max(field->maximum(), 0));
    field->setValue(int(std::clamp(value, low, high)));
}

QComboBox* NewList(QWidget* parent, const QStringList& texts)
{
    auto* list = new QComboBox(parent);
    list->addItems(texts);
    return list;
}

int IndexOf(const QComboBox* list, uint32_t code)
{
    // With four texts, code 3 gives index 3 and code 4 gives -1.
    return code < uint32_t(list->count()) ? int(code) : -1;
}

QToolButton* NewSmallButton(QWidget* parent, const char* text, const char* icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    // 24 pixels hold the icon or the text, not both: the icon when there is one.
    if (icon) {
        button->setIcon(WPQ_Style::Icon(icon));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    if (tip) button->setToolTip(tip);
    button->setFixedSize(kRowHeight, kRowHeight);
    if (!ZRK_IsGuiThemed()) button->setStyleSheet(WPQ_Style::kPlainToolButton);
    return button;
}

QTreeWidget* NewRows(QWidget* parent, const QStringList& headers, const QList<int>& widths)
{
    QTreeWidget* rows = WPQ_DialogKit::NewList(parent, headers, false);
    rows->setItemsExpandable(false);
    rows->setSortingEnabled(false);
    for (int i = 0; i < widths.size(); ++i)
        rows->setColumnWidth(i, widths[i]);
    return rows;
}

} // namespace ZRK_ClsPageKit
