#include "base/WPQ_Mnemonics.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <map>
#include <vector>

namespace
{

// The index of the mnemonic's letter in text, or -1.
qsizetype MarkAt(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return i + 1;
        ++i;
    }
    return -1;
}

// A button whose text the dialog's keyboard reaches: a push button, or a
// tool button that shows its own text (one that shows its action's text
// takes it from the action).
bool ShowsOwnText(const QWidget* widget)
{
    if (qobject_cast<const QPushButton*>(widget)) return true;
    auto* tool = qobject_cast<const QToolButton*>(widget);
    return tool && !tool->defaultAction() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

// The page of a stacked widget (below dialog) that widget lies on; null
// when none.
QWidget* PageOf(QWidget* widget, QWidget* dialog)
{
    for (QWidget* w = widget; w && w != dialog; w = w->parentWidget())
        if (qobject_cast<QStackedWidget*>(w->parentWidget())) return w;
    return nullptr;
}

void GiveAll(const std::vector<QAbstractButton*>& buttons, QSet<QChar> taken)
{
    for (QAbstractButton* button : buttons)
        if (WPQ_Mnemonics::LetterOf(button->text()).isNull())
            button->setText(WPQ_Mnemonics::Give(button->text(), &taken));
}

} // namespace

namespace WPQ_Mnemonics
{

QString Plain(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

QChar LetterOf(const QString& text)
{
    const qsizetype at = MarkAt(text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t')));
    return at < 0 ? QChar() : text[at].toLower();
}

QString Give(const QString& text, QSet<QChar>* taken)
{
    const QChar own = LetterOf(text);
    if (!own.isNull()) {
        taken->insert(own);
        return text;
    }
    const qsizetype end = text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t');
    auto free = [&](qsizetype i) {
        return text[i].isLetterOrNumber() && text[i] != '&' && !taken->contains(text[i].toLower()) &&
               (i == 0 || text[i - 1] != '&');
    };
    qsizetype chosen = -1;
    // A word's first letter, else any letter.
    for (qsizetype i = 0; i < end && chosen < 0; ++i)
        if (free(i) && (i == 0 || !text[i - 1].isLetterOrNumber())) chosen = i;
    for (qsizetype i = 0; i < end && chosen < 0; ++i)
        if (free(i)) chosen = i;
    if (chosen < 0) return text;
    taken->insert(text[chosen].toLower());
    QString marked = text;
    marked.insert(chosen, '&');
    return marked;
}

void AssignMenu(QWidget* menu)
{
    QSet<QChar> taken;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        if (!action->isSeparator()) {
            const QChar own = LetterOf(action->text());
            if (!own.isNull()) taken.insert(own);
        }
    for (QAction* action : actions)
        if (!action->isSeparator() && !action->text().isEmpty() && LetterOf(action->text()).isNull())
            action->setText(Give(action->text(), &taken));
}

void AssignButtons(QWidget* dialog)
{
    // Letters the dialog's texts already use (labels of fields, check
    // boxes) stay theirs.
    QSet<QChar> taken;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        const QChar own = LetterOf(text);
        if (!own.isNull()) taken.insert(own);
    }
    std::vector<QAbstractButton*> outside;
    // The buttons of each page of a stacked widget, by page.
    std::map<QWidget*, std::vector<QAbstractButton*>> pages;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->window() != dialog || button->text().isEmpty() || !ShowsOwnText(button)) continue;
        if (QWidget* page = PageOf(button, dialog))
            pages[page].push_back(button);
        else
            outside.push_back(button);
    }
    GiveAll(outside, taken);
    for (const QAbstractButton* button : outside)
        if (!LetterOf(button->text()).isNull()) taken.insert(LetterOf(button->text()));
    for (const auto& [page, buttons] : pages)
        GiveAll(buttons, taken);
}

void Rename(QAbstractButton* button, const QString& text)
{
    button->setText(text);
    if (qobject_cast<QDialog*>(button->window())) AssignButtons(button->window());
}

} // namespace WPQ_Mnemonics
