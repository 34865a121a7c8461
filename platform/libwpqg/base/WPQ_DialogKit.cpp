/*
 * Builds the common parts of dialogs and gives text fields, combo boxes, progress bars and the
 * Enter key one shared behaviour. The builders create widgets under a parent given by the caller,
 * add them to its layout and return what the caller goes on to fill, so Qt's parent ownership
 * frees them. The text helpers work in UTF-8 bytes, because the texts end up in char buffers of
 * fixed size. The combo helpers rely on each other: AddCode stores a number with each entry, and
 * SelectCode and CurrentCode look it up.
 */
#include "base/WPQ_DialogKit.h"

#include "ZRK_String.h"
#include "base/WPQ_Style.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <cstring>

namespace
{

// Refuses a text whose UTF-8 form needs more than a number of bytes.
class Utf8ByteLimit : public QValidator
{
  public:
    Utf8ByteLimit(QObject* parent, uint32_t bytes, int characters)
        : QValidator(parent), m_bytes(bytes), m_characters(characters)
    {
    }
    // Answers Invalid rather than Intermediate for a text that is too long, which makes QLineEdit
    // reject the edit and keep the old text.
    State validate(QString& input, int&) const override
    {
        if (m_characters > 0 && input.size() > m_characters) return Invalid;
        // Counts encoded bytes, not characters: with a limit of 4, two letters of 2 bytes each fit
        // and a third is refused.
        return uint32_t(input.toUtf8().size()) <= m_bytes ? Acceptable : Invalid;
    }

  private:
    uint32_t m_bytes;
    int m_characters;
};

} // namespace

namespace WPQ_DialogKit
{

QVBoxLayout* NewFrame(QDialog* dialog, const char* title, const char* icon)
{
    dialog->setModal(true);
    dialog->setWindowTitle(Text(title));
    if (icon && *icon) dialog->setWindowIcon(WPQ_Style::Icon(icon));
    // Giving the dialog to the constructor installs this as the dialog's layout, so the dialog
    // must not have one already.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    return layout;
}

QTreeWidget* NewList(QWidget* parent, const QStringList& headers, bool multi)
{
    auto* list = new QTreeWidget(parent);
    SetUpList(list, headers, multi);
    return list;
}

// Separate from NewList so that a tree created elsewhere can get the same look.
void SetUpList(QTreeWidget* list, const QStringList& headers, bool multi)
{
    list->setColumnCount(int(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    // Lets Qt skip measuring each row; it holds as long as all rows are equally high.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->setIconSize(QSize(16, 16));
    list->header()->setSectionsMovable(false);
    list->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
}

QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout, const char* okText)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // With a null okText the button keeps Qt's own label.
    if (okText) buttons->button(QDialogButtonBox::Ok)->setText(okText);
    // accept is virtual, so a dialog that overrides it, such as WPQ_CheckedDialog, can still
    // refuse the OK.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

QDialogButtonBox* AddAcceptButton(QDialog* dialog, QBoxLayout* layout, const char* text)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(text);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return buttons;
}

// Returns the row with just the picture in it; the caller adds the text or fields to its right.
QHBoxLayout* AddPictureRow(QWidget* parent, QBoxLayout* layout, const char* icon, int size)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* picture = new QLabel(parent);
    picture->setPixmap(WPQ_Style::Icon(icon).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
    layout->addLayout(row);
    return row;
}

void AddLine(QWidget* parent, QBoxLayout* layout, int height)
{
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // A height of 0 or less leaves the line at its natural height.
    if (height > 0) line->setFixedHeight(height);
    layout->addWidget(line);
}

void AddCheckAllRow(QWidget* parent, QBoxLayout* layout, QTreeWidget* list)
{
    auto* row = new QHBoxLayout();
    auto* all = new QPushButton("Select All", parent);
    auto* none = new QPushButton("Unselect All", parent);
    for (QPushButton* b : {all, none}) {
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
        // change all the check marks.
        b->setAutoDefault(false);
        row->addWidget(b);
        const Qt::CheckState state = b == all ? Qt::Checked : Qt::Unchecked;
        // The state is captured by value for each button. With list as the context object, the
        // connection ends when the list is destroyed.
        QObject::connect(b, &QPushButton::clicked, list, [list, state] {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable)
                    list->topLevelItem(i)->setCheckState(0, state);
        });
    }
    row->addStretch(1);
    layout->addLayout(row);
}

QLabel* NewCountLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(22);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* AddSideButton(QWidget* parent, QBoxLayout* column, const char* icon, const char* text,
                           std::function<void()> click)
{
    auto* button = new QPushButton(WPQ_Style::Icon(icon), text, parent);
    button->setAutoDefault(false);
    column->addWidget(button);
    // With parent as the context object, click is no longer called once parent is gone.
    QObject::connect(button, &QPushButton::clicked, parent, std::move(click));
    return button;
}

QFormLayout* AddGroup(QWidget* parent, QBoxLayout* layout, const char* title, QGroupBox** group)
{
    auto* box = new QGroupBox(Text(title), parent);
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addWidget(box);
    if (group) *group = box;
    return form;
}

QString Text(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

int CopyWhole(const QString& text, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    // Held in a variable because constData points into it and must stay valid during the copy.
    QByteArray bytes = text.toUtf8();
    return ZRK_StrCpyWhole(buffer, bytes.constData(), size);
}

void CopyCut(const QString& text, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return;
    QByteArray bytes = text.toUtf8();
    size_t n = size_t(bytes.size());
    // Cuts at a character boundary. For "ab€", 5 bytes, and a buffer of 4, n starts at 3; the byte
    // there is the euro sign's second, so n goes back to 2 and the buffer holds "ab". A cut that
    // already falls between characters stays where it is.
    if (n >= size) {
        n = size - 1;
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        while (n > 0 && (uint8_t(bytes[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    }
    memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

// One byte of the buffer is kept for the closing zero, so a buffer of 260 admits 259 bytes. A
// buffer size of 0 admits just the empty text. Any validator set on the field before is replaced.
void LimitBytes(QLineEdit* edit, uint32_t bufferSize, int maxCharacters)
{
    // No length in characters: QLineEdit would cut a paste to it before the
    // validator could refuse the paste whole.
    edit->setValidator(new Utf8ByteLimit(edit, bufferSize > 0 ? bufferSize - 1 : 0, maxCharacters));
}

bool IsRefused(const QLineEdit* edit, const QString& text)
{
    // validate takes its arguments by reference and may change them, so it gets a copy. A field
    // without a validator refuses nothing.
    QString copy = text;
    int position = 0;
    return edit->validator() && edit->validator()->validate(copy, position) == QValidator::Invalid;
}

bool IsEnterKey(const QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, which is masked out; Enter together with Ctrl,
    // Shift or Alt does not count.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool HandleEnter(QKeyEvent* event, QAbstractButton* main)
{
    if (!IsEnterKey(event)) return false;
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // An enabled button that has the focus wins over the main one, so Enter presses what the user
    // has moved to.
    QAbstractButton* target = focused && focused->isEnabled() ? focused : main;
    if (target && target->isEnabled()) target->click();
    // The key counts as handled even when no button could be clicked; otherwise QDialog would go
    // on to press a default button of its own choice.
    return true;
}

namespace
{

// Return or Enter that reaches the dialog itself: no widget took it.
class EnterFilter : public QObject
{
  public:
    EnterFilter(QDialog* dialog, QAbstractButton* button) : QObject(dialog), m_button(button) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && m_button &&
               HandleEnter(static_cast<QKeyEvent*>(event), m_button.data());
    }

  private:
    // Becomes null if the button is deleted before the dialog; the filter then lets Enter through.
    QPointer<QAbstractButton> m_button;
};

} // namespace

void SetDefaultButton(QDialog* dialog, QAbstractButton* button)
{
    button->setProperty("wpqDefaultButton", true);
    // QDialog handles Enter itself for a default QPushButton. Other kinds, such as a tool button,
    // cannot be its default and need the event filter.
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setDefault(true);
        return;
    }
    dialog->installEventFilter(new EnterFilter(dialog, button));
}

void SetNoDefaultButton(QDialog* dialog)
{
    dialog->setProperty("wpqNoDefaultButton", true);
}

void AddCode(QComboBox* combo, const QString& text, uint32_t code, const char* icon)
{
    if (icon)
        combo->addItem(WPQ_Style::Icon(icon), text, QVariant(code));
    else
        combo->addItem(text, QVariant(code));
}

void SelectCode(QComboBox* combo, uint32_t code)
{
    // Searches for the same unsigned type that AddCode stores. An unknown code leaves the current
    // selection as it is.
    int index = combo->findData(QVariant(code));
    if (index >= 0) combo->setCurrentIndex(index);
}

void AttachMenu(QToolButton* button, QMenu* menu)
{
    // A toolbar's button opens the menu of its action: that stays so.
    QAction* action = button->defaultAction();
    if (!action || action->menu<QMenu*>() != menu) button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // An open menu takes the mouse, so the button may miss the pointer leaving and stay
    // highlighted after the menu closes. If the pointer is no longer over the button, the lost
    // Leave event is made up for here.
    QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
        if (button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
        QEvent leave(QEvent::Leave);
        // Sent rather than posted: sendEvent returns after delivery, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    });
}

void ShowProgress(QProgressBar* bar, int known, uint32_t percent)
{
    if (!known) {
        // A range of nothing: the style draws a bar that moves to and fro.
        if (bar->maximum() != 0) bar->setRange(0, 0);
        return;
    }
    // Also brings a bar back from the busy state, in which its maximum is 0.
    if (bar->maximum() != 100) bar->setRange(0, 100);
    // Limited before the cast, so a huge unsigned value cannot turn negative.
    bar->setValue(int(percent > 100 ? 100 : percent));
}

void StopProgress(QProgressBar* bar)
{
    // A maximum of 0 marks a busy bar, which is set to a still 0 percent. A bar showing a known
    // percentage keeps it.
    if (bar->maximum() == 0) ShowProgress(bar, 1, 0);
}

uint32_t CurrentCode(QComboBox* combo)
{
    // No selection gives 0, which a caller cannot tell from an entry whose code is 0.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toUInt();
}

} // namespace WPQ_DialogKit
