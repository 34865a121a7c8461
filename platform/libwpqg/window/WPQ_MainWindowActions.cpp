// The main window's actions from the derived window's tables: menus, the
// toolbar with its layouts, and the keyboard shortcuts of the user
// configuration.
#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_ConfigUser.h"
#include "config/ZRK_KeyCommand.h"
#include "window/WPQ_MainWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace
{

// One look of the toolbar. The icon size is the side of a square in pixels.
struct Layout {
    Qt::ToolButtonStyle style;
    int iconSize;
};
// The index is the layout ID. UpdateToolBarButtons treats ID 0 as the one with the large icons and
// the tables' minimum widths, so the 32 pixel row has to stay first. Rows added at the end join
// the round of SwitchLayout by themselves.
const Layout kLayouts[] = {
    {Qt::ToolButtonTextUnderIcon, 32},
    {Qt::ToolButtonTextBesideIcon, 16},
    {Qt::ToolButtonIconOnly, 16},
};
constexpr uint32_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

// A menu entry's text without the key shown beside it.
QString WithoutKey(const QString& text)
{
    // "Save\tCtrl+S" gives "Save"; a text without a tab comes back whole.
    const qsizetype tab = text.indexOf('\t');
    return tab < 0 ? text : text.left(tab);
}

} // namespace

// Keeps only the span, so the table must live as long as the window uses it. Its order counts:
// ProcessShortcut runs the first entry that has the command's ID.
void WPQ_MainWindow::SetKeyActions(std::span<const WPQ_Action> keys)
{
    m_keys = keys;
}

QMenu* WPQ_MainWindow::AddMenu(const char* title, std::span<const WPQ_Action> entries)
{
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
    AddActions(menu, entries);
    return menu;
}

// Can be called more than once for the same menu; the new entries go to its end. m_made keeps the
// address of each table entry, so the table must outlive the actions made from it.
int WPQ_MainWindow::AddActions(QMenu* menu, std::span<const WPQ_Action> entries)
{
    // A menu may run long after it was made (the user changes the keys in
    // between): it takes the keys as they are when it opens.
    if (!menu->property("wpqShowsKeys").toBool()) {
        // The property marks the menu as connected, so that a second call for it does not connect
        // ShowKeys again.
        menu->setProperty("wpqShowsKeys", true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowKeys(menu); });
    }
    // The entries of menus that are gone (context menus) are forgotten.
    std::erase_if(m_made, [](const Made& made) { return made.action.isNull(); });
    for (const WPQ_Action& entry : entries) {
        // An entry without text is a separator. It gets no place in m_made, so the searches there
        // never meet it.
        if (!entry.text) {
            menu->addSeparator();
            continue;
        }
        m_made.push_back({AddAction(menu, entry), &entry, false});
    }
    ShowKeys(menu);
    return 1;
}

// A popup number goes before a slot: such an entry becomes a submenu and its slot is not
// connected. The action returned is then the submenu's own, which lets AddActions record both
// kinds alike.
QAction* WPQ_MainWindow::AddAction(QMenu* menu, const WPQ_Action& entry)
{
    const QString text = QString::fromUtf8(entry.text);
    if (entry.popup) {
        QMenu* sub = entry.icon ? menu->addMenu(WPQ_Style::Icon(entry.icon), text) : menu->addMenu(text);
        FillPopupMenu(entry.popup, sub);
        return sub->menuAction();
    }
    QAction* action = entry.icon ? menu->addAction(WPQ_Style::Icon(entry.icon), text) : menu->addAction(text);
    if (entry.slot)
        connect(action, &QAction::triggered, this, [this, slot = entry.slot] { (this->*slot)(); });
    else
        action->setEnabled(false);
    return action;
}

// Writes the current key beside each entry of this one menu. m_made holds the entries of all menus
// and of the toolbar, so the others are skipped here, as are actions that are gone and entries
// without a slot.
void WPQ_MainWindow::ShowKeys(QMenu* menu)
{
    for (const Made& made : m_made) {
        if (made.tool || !made.action || !made.entry->slot || !made.action->associatedObjects().contains(menu))
            continue;
        // Only what the menu shows: the key is no shortcut of the action's,
        // keys stay ProcessShortcut's.
        const QString key = KeyOfSlot(made.entry->slot);
        // The old key is cut off first, otherwise each opening would add one more. With a key
        // changed from F2 to F3, "Save\tF2" becomes "Save" and then "Save\tF3".
        const QString text = WithoutKey(made.action->text());
        made.action->setText(key.isEmpty() ? text : text + '\t' + key);
    }
}

// Makes the toolbar once from the table, which must outlive it, as m_made points into it. Icons
// and widths are not set here: the closing InitLayout(0) does that through UpdateToolBarButtons,
// so it has to come after the last button is recorded.
int WPQ_MainWindow::InitToolBar(std::span<const WPQ_Action> buttons)
{
    m_buttons = buttons;
    m_toolBar = addToolBar("ToolBar");
    // QMainWindow finds a toolbar by its object name when it saves and restores its state.
    m_toolBar->setObjectName("ToolBar");
    m_toolBar->setFloatable(false);
    m_toolBar->setMovable(false);
    for (const WPQ_Action& entry : buttons) {
        if (!entry.text) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QString::fromUtf8(entry.text));
        if (entry.tip) action->setToolTip(QString::fromUtf8(entry.tip));
        auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action));
        if (entry.popup) {
            // The button opens its menu at once.
            auto* menu = new QMenu(this);
            FillPopupMenu(entry.popup, menu);
            action->setMenu(menu);
            if (button) WPQ_DialogKit::AttachMenu(button, menu);
        } else if (entry.slot) {
            connect(action, &QAction::triggered, this, [this, slot = entry.slot] { (this->*slot)(); });
        } else {
            action->setEnabled(false);
        }
        // The true marks a toolbar entry: ShowKeys leaves its text alone, and UpdateToolBarButtons
        // and the button searches look at nothing else.
        m_made.push_back({action, &entry, true});
    }
    return InitLayout(0);
}

int WPQ_MainWindow::InitLayout(uint32_t layout)
{
    // Stored before the checks, so an ID out of range stays here too. SwitchLayout recovers from
    // it: after 7 the next is 8, which is not below 3, so it goes to 0.
    m_layoutId = layout;
    if (layout >= kLayoutCount) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid GUI layout ID - %ld", long(layout));
        return 0;
    }
    if (!m_toolBar) return 0;
    m_toolBar->setToolButtonStyle(kLayouts[layout].style);
    m_toolBar->setIconSize(QSize(kLayouts[layout].iconSize, kLayouts[layout].iconSize));
    return UpdateToolBarButtons(layout);
}

void WPQ_MainWindow::SwitchLayout()
{
    // Goes round the table: 0, 1, 2 and back to 0.
    const uint32_t next = m_layoutId + 1;
    InitLayout(next >= kLayoutCount ? 0 : next);
}

int WPQ_MainWindow::UpdateToolBarButtons(uint32_t layout)
{
    if (layout >= kLayoutCount || !m_toolBar) return 0;
    for (const Made& made : m_made) {
        if (!made.tool || !made.action) continue;
        const WPQ_Action& entry = *made.entry;
        // Icons are set again at each change of layout, since layout 0 takes them from another
        // field of the entry.
        made.action->setIcon(WPQ_Style::Icon(layout == 0 ? entry.icon32 : entry.icon));
        auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(made.action));
        if (!button) continue;
        // The table's width, wider where a menu's arrow needs the room.
        int width = layout == 0 ? entry.minimumWidth : 0;
        if (entry.popup) width = std::max(width, WPQ_Style::PopupButtonWidth(button));
        button->setMinimumWidth(width);
    }
    return 1;
}

// Gives the first living menu action of the slot in the order they were made, or null. A slot that
// stands in several menus therefore yields just one of its actions.
QAction* WPQ_MainWindow::MenuActionOf(WPQ_SlotPtr slot) const
{
    for (const Made& made : m_made)
        if (!made.tool && made.action && made.entry->slot == slot) return made.action;
    return nullptr;
}

// Entries with a popup are passed over, because InitToolBar gives their button a menu and leaves
// the slot unconnected.
QToolButton* WPQ_MainWindow::ToolButtonOf(WPQ_SlotPtr slot) const
{
    for (const Made& made : m_made)
        if (made.tool && made.action && made.entry->slot == slot && !made.entry->popup)
            return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(made.action));
    return nullptr;
}

// Pass a popup number other than 0: entries without a popup hold 0.
QToolButton* WPQ_MainWindow::PopupButtonOf(int popup) const
{
    for (const Made& made : m_made)
        if (made.tool && made.action && made.entry->popup == popup)
            return qobject_cast<QToolButton*>(m_toolBar->widgetForAction(made.action));
    return nullptr;
}

// This version adds nothing, so with it an entry with a popup number gets an empty menu.
int WPQ_MainWindow::FillPopupMenu(int, QMenu*)
{
    return 0;
}

QString WPQ_MainWindow::KeyText(const QKeyEvent* event)
{
    if (event->key() == 0 || event->key() == Qt::Key_unknown) return QString();
    // Without the keypad modifier a digit of the keypad gives the same text as the digit of the
    // main row. The portable form does not depend on the user's language, which the comparison by
    // bytes in ShortcutOfKey needs.
    const QKeyCombination keys(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return QKeySequence(keys).toString(QKeySequence::PortableText);
}

// Goes from the key's text to the user's shortcut, from there to the command ID and to the entry
// of m_keys that has it. Returns 1 as soon as the user's list knows the key, even if no entry or
// no slot belongs to the command.
int WPQ_MainWindow::ProcessShortcut(QKeyEvent* event)
{
    const QByteArray text = KeyText(event).toUtf8();
    if (text.isEmpty() || text.size() >= ZRK_NAME_SIZE) return 0;
    const ZRK_KeyCommand* found = ShortcutOfKey(text.constData());
    if (!found) return 0;
    for (const WPQ_Action& entry : m_keys)
        if (entry.key == found->GetCmdId()) {
            if (entry.slot) (this->*entry.slot)();
            break;
        }
    return 1;
}

void WPQ_MainWindow::keyPressEvent(QKeyEvent* event)
{
    ProcessShortcut(event);
}

// The command IDs that really run something in this window, in table order. An ID that stands
// twice in the table is returned twice.
std::vector<uint32_t> WPQ_MainWindow::GetActingKeys() const
{
    std::vector<uint32_t> keys;
    for (const WPQ_Action& entry : m_keys)
        if (entry.slot) keys.push_back(entry.key);
    return keys;
}

// The way back of ProcessShortcut: from the slot to its command ID and then to the first usable
// key of the user's list, in the platform's notation for display. Empty without a configuration, a
// slot or a key.
QString WPQ_MainWindow::KeyOfSlot(WPQ_SlotPtr slot) const
{
    if (!m_userConfig || !slot) return QString();
    for (const WPQ_Action& entry : m_keys) {
        if (entry.slot != slot) continue;
        // A key that an earlier entry of the list takes for another action
        // does not run this one: it is not shown.
        for (auto* item = m_userConfig->GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext()) {
            const ZRK_KeyCommand* shortcut = item->GetValue();
            if (!shortcut || shortcut->GetCmdId() != entry.key || !shortcut->GetKey()[0]) continue;
            // If F5 stands first for command 10 and later for command 12, ShortcutOfKey finds the
            // item of 10, so 12 does not show F5 and the search goes on to its next key.
            if (ShortcutOfKey(shortcut->GetKey()) != shortcut) continue;
            return QKeySequence::fromString(QString::fromUtf8(shortcut->GetKey()), QKeySequence::PortableText)
                .toString(QKeySequence::NativeText);
        }
    }
    return QString();
}

// The first item with exactly this text wins, upper and lower case counting as different. The
// result still belongs to the configuration's list, so use it at once and do not keep it.
const ZRK_KeyCommand* WPQ_MainWindow::ShortcutOfKey(const char* key) const
{
    if (!m_userConfig) return nullptr;
    for (auto* item = m_userConfig->GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && strcmp(item->GetValue()->GetKey(), key) == 0) return item->GetValue();
    return nullptr;
}
