#include "ScreenCheck.h"

#include "base/WPQ_ScreenFit.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace
{

// Pixels a measured text may exceed its room: rounding of the fonts' sub-pixel
// advances.
constexpr int kSlack = 1;

// The text as drawn: without the mnemonic marks.
QString Shown(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// The part of widget that its ancestors up to window leave visible, in
// widget's coordinates. A view's contents may be scrolled into sight: the
// clipping stops at a scroll area's viewport.
QRect VisibleRect(const QWidget* widget, const QWidget* window)
{
    QRect visible = widget->rect();
    QPoint offset(0, 0);
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        offset += w->pos();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            if (area->viewport() == parent) break;
        visible &= parent->rect().translated(-offset);
        // A sibling drawn later that lies over the widget's right or left
        // part hides it (a row of widgets squeezed below their sizes).
        const QRect own = w->geometry();
        bool later = false;
        for (const QObject* child : parent->children()) {
            if (child == w) {
                later = true;
                continue;
            }
            auto* sibling = qobject_cast<const QWidget*>(child);
            if (!later || !sibling || !sibling->isVisible() || sibling->isWindow()) continue;
            const QRect over = sibling->geometry() & own;
            if (over.isEmpty() || over.height() < own.height() / 2) continue;
            if (over.left() > own.left())
                visible.setRight(std::min(visible.right(), over.left() - offset.x() - 1));
            else
                visible.setLeft(std::max(visible.left(), over.right() + 1 - offset.x()));
        }
    }
    return visible;
}

QString Describe(const QWidget* widget, const QString& text, int has, int needs, const char* what = "wide")
{
    return QString("%1 \"%2\" is %3 px %4, its text needs %5")
        .arg(widget->metaObject()->className(), text)
        .arg(has)
        .arg(what)
        .arg(needs);
}

void CheckLabel(const QLabel* label, const QWidget* window, QStringList* faults)
{
    if (label->text().isEmpty()) return;
    const QRect room = VisibleRect(label, window);
    const QString text = label->textFormat() == Qt::PlainText ? label->text() : Shown(label->text());
    if (label->wordWrap()) {
        const int needs = label->heightForWidth(label->width());
        if (needs > room.height() + kSlack) *faults << Describe(label, text, room.height(), needs, "high");
        return;
    }
    // The least size of a label that does not wrap is its whole text's
    // size with its margins and indent (its size hint may ask for more).
    const QSize needs = label->minimumSizeHint();
    if (needs.width() > room.width() + kSlack) *faults << Describe(label, text, room.width(), needs.width());
    if (needs.height() > room.height() + kSlack + 2)
        *faults << Describe(label, text, room.height(), needs.height(), "high");
}

// Text and icon beside each other, as push buttons, check boxes and radio
// buttons draw them into their contents rectangle.
int TextAndIconWidth(const QAbstractButton* button)
{
    int width = button->fontMetrics().horizontalAdvance(Shown(button->text()));
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    return width;
}

// The style's view of a button with text and icon.
QStyleOptionButton ButtonOption(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

void CheckPushButton(const QPushButton* button, const QWidget* window, QStringList* faults)
{
    QStyleOptionButton option = ButtonOption(button);
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->menu()) option.features |= QStyleOptionButton::HasMenu;
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    contents &= VisibleRect(button, window);
    int needs = TextAndIconWidth(button);
    if (button->menu()) needs += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    if (needs > contents.width() + kSlack) *faults << Describe(button, Shown(button->text()), contents.width(), needs);
}

void CheckBoxButton(const QAbstractButton* button, const QWidget* window, QStringList* faults)
{
    const QStyleOptionButton option = ButtonOption(button);
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    QRect contents = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    contents &= VisibleRect(button, window);
    const int needs = TextAndIconWidth(button);
    if (needs > contents.width() + kSlack) *faults << Describe(button, Shown(button->text()), contents.width(), needs);
}

void CheckToolButton(const QToolButton* button, const QWidget* window, QStringList* faults)
{
    const Qt::ToolButtonStyle style = button->toolButtonStyle();
    if (button->text().isEmpty() || style == Qt::ToolButtonIconOnly || style == Qt::ToolButtonFollowStyle) return;
    QStyleOption option;
    option.initFrom(button);
    // The label is drawn inside the frame: the icon, 4 pixels, the text
    // beside it; or the wider of icon and text under one another.
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const int text = button->fontMetrics().horizontalAdvance(Shown(button->text()));
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
    int needs = 2 * frame + (style == Qt::ToolButtonTextUnderIcon    ? qMax(icon, text)
                             : style == Qt::ToolButtonTextBesideIcon ? icon + (icon ? 4 : 0) + text
                                                                     : text);
    // A menu that opens at once is drawn as an arrow in the bottom right
    // corner, over the text unless the button leaves it room: a centred
    // text needs it on both sides, a text beside the icon on its right.
    const bool arrow = (button->menu() || (button->defaultAction() && button->defaultAction()->menu())) &&
                       button->popupMode() != QToolButton::MenuButtonPopup;
    if (arrow) {
        const int indicator = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button) - 3;
        needs = style == Qt::ToolButtonTextUnderIcon ? qMax(needs, text + 2 * indicator) : needs + indicator;
    }
    const int room = VisibleRect(button, window).width();
    if (needs > room + kSlack) *faults << Describe(button, Shown(button->text()), room, needs);
}

void CheckComboBox(const QComboBox* combo, const QWidget* window, QStringList* faults)
{
    if (combo->isEditable() || combo->currentText().isEmpty()) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    field &= VisibleRect(combo, window);
    int needs = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (!option.currentIcon.isNull()) needs += combo->iconSize().width() + 4;
    if (needs > field.width() + kSlack) *faults << Describe(combo, combo->currentText(), field.width(), needs);
}

void CheckTabBar(const QTabBar* bar, const QWidget* window, QStringList* faults)
{
    const QRect room = VisibleRect(bar, window);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QRect tab = bar->tabRect(i);
        // A tab scrolled out of the bar is not cut: the bar scrolls to it.
        if (!room.intersects(tab)) continue;
        // What the bar asks for the tab: its text and icon in the style's
        // horizontal space.
        QStyleOptionTab option;
        option.initFrom(bar);
        option.shape = bar->shape();
        int needs = bar->fontMetrics().horizontalAdvance(Shown(bar->tabText(i))) +
                    bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, bar);
        if (!bar->tabIcon(i).isNull()) needs += bar->iconSize().width() + 4;
        if (needs > tab.width() + kSlack) *faults << Describe(bar, Shown(bar->tabText(i)), tab.width(), needs);
    }
}

void CheckHeader(const QHeaderView* header, QStringList* faults)
{
    const QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal) return;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical)) continue;
        const QString text = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = logical;
        option.text = text;
        const QVariant font = model->headerData(logical, Qt::Horizontal, Qt::FontRole);
        if (font.isValid()) option.fontMetrics = QFontMetrics(font.value<QFont>());
        const QVariant icon = model->headerData(logical, Qt::Horizontal, Qt::DecorationRole);
        if (icon.canConvert<QIcon>()) option.icon = icon.value<QIcon>();
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            option.sortIndicator = QStyleOptionHeader::SortDown;
        const int needs = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        const int has = header->sectionSize(logical);
        if (needs > has + kSlack) *faults << Describe(header, text, has, needs);
    }
}

// 1 when widget is in item (the item's widget or inside it, or in one of
// the item's layouts).
bool Holds(QLayoutItem* item, const QWidget* widget)
{
    if (QWidget* own = item->widget()) return own == widget || own->isAncestorOf(widget);
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (Holds(layout->itemAt(i), widget)) return true;
    return false;
}

} // namespace

namespace guitest
{

QStringList CutTexts(QWidget* window)
{
    QStringList faults;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Only what the window shows: not a hidden widget, not another
        // window (a menu, a dialog of the window's).
        if (!widget->isVisible() || widget->window() != window->window()) continue;
        // Qt's own file chooser shows a folder's path as long as it is.
        if (qobject_cast<QFileDialog*>(widget->window())) continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(label, window, &faults);
        else if (auto* push = qobject_cast<QPushButton*>(widget))
            CheckPushButton(push, window, &faults);
        else if (auto* tool = qobject_cast<QToolButton*>(widget))
            CheckToolButton(tool, window, &faults);
        else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
            CheckBoxButton(static_cast<QAbstractButton*>(widget), window, &faults);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            CheckComboBox(combo, window, &faults);
        else if (auto* bar = qobject_cast<QTabBar*>(widget))
            CheckTabBar(bar, window, &faults);
        else if (auto* header = qobject_cast<QHeaderView*>(widget))
            CheckHeader(header, &faults);
    }
    return faults;
}

QStringList ButtonRowFaults(QWidget* window)
{
    QStringList faults;
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || qobject_cast<QFileDialog*>(dialog)) return faults;
    QList<QAbstractButton*> ending;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != dialog) continue;
        // The default button the dialog chose (a push button that has the
        // focus stands in as default meanwhile) and a button box's.
        if (button->property("wpqDefaultButton").toBool() || qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            ending << button;
    }
    QLayoutItem* row = WPQ_ScreenFit::ButtonRow(dialog);
    for (QAbstractButton* button : ending)
        if (!row || !Holds(row, button))
            faults << QString("%1 \"%2\" is not in the dialog's bottom row of buttons")
                          .arg(button->metaObject()->className(), button->text());
    return faults;
}

QStringList KeyboardFaults(QWidget* window)
{
    QStringList faults;
    if (auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAction* action : bar->actions())
            if (action->isVisible() && QKeySequence::mnemonic(action->text()).isEmpty())
                faults << QString("the menu \"%1\" has no mnemonic").arg(action->text());
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) return faults;
    bool hasDefault = false;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != dialog) continue;
        auto* push = qobject_cast<QPushButton*>(button);
        auto* tool = qobject_cast<QToolButton*>(button);
        if (push && push->isDefault()) hasDefault = true;
        if (button->property("wpqDefaultButton").toBool()) hasDefault = true;
        const bool textShown = push || (tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
        // A text of no letter ("...") can have none.
        const QString text = button->text();
        const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (textShown && letters && QKeySequence::mnemonic(button->text()).isEmpty())
            faults << QString("%1 \"%2\" has no mnemonic").arg(button->metaObject()->className(), button->text());
    }
    if (!hasDefault && !dialog->property("wpqNoDefaultButton").toBool())
        faults << QString("the dialog \"%1\" has no default button").arg(dialog->windowTitle());
    return faults;
}

} // namespace guitest
