#pragma once
// One action of a main window as the window's tables list it: an entry of a
// menu, a button of the toolbar, or what a key action of the user's shortcut
// list runs. A window keeps one table per menu, one for its toolbar and one
// for its keys, all of this type, and WPQ_MainWindow builds the menus, the
// toolbar with its three layouts and the shortcut handling from them (see
// there), so that both programs work alike.
//
// Which fields count depends on the table; an entry is made with the
// function of its table, which takes them in one order:
//   menu     Entry(text, icon, slot), Popup(text, icon, popup)
//   toolbar  Button(text, tip, slot, icon32, icon, minimumWidth), and
//            PopupButton with a popup in place of the slot (the icon32 and
//            minimumWidth count in layout 0, the icon in layouts 1 and 2)
//   keys     Key(key action, slot)
// A null text in a menu or toolbar table is a separator (Separator()).
#include <cstdint>
#include <type_traits>

class WPQ_MainWindow;

// A slot of the window that owns the table, run on that window only.
using WPQ_SlotPtr = void (WPQ_MainWindow::*)();

// The slot of a derived window in a table: WPQ_Slot(&ZRK_ClsGui::SaveReport).
template <class Window> constexpr WPQ_SlotPtr WPQ_Slot(void (Window::*slot)())
{
    static_assert(std::is_base_of_v<WPQ_MainWindow, Window>, "a slot of a main window");
    return static_cast<WPQ_SlotPtr>(slot);
}

struct WPQ_Action {
    // No key action.
    static constexpr uint32_t kNoKey = 0xFFFFFFFF;

    const char* text = nullptr;
    // A resource name under ":/images/" (16 px; null: no icon).
    const char* icon = nullptr;
    // The toolbar's icon in its large layout and the least width of its
    // button there.
    const char* icon32 = nullptr;
    int minimumWidth = 0;
    const char* tip = nullptr;
    // The key action (ZRK_KeyAction) of a keys table.
    uint32_t key = kNoKey;
    // Null with no popup: a part of the program that is not built, shown
    // disabled; in a keys table, a key that is taken and does nothing.
    WPQ_SlotPtr slot = nullptr;
    // Not 0: the entry opens the menu the window fills for this number
    // (WPQ_MainWindow::FillPopupMenu): a sub-menu in a menu, a button that
    // opens it at once in the toolbar.
    int popup = 0;

    static constexpr WPQ_Action Separator() { return {}; }
    static constexpr WPQ_Action Entry(const char* text, const char* icon, WPQ_SlotPtr slot)
    {
        return {.text = text, .icon = icon, .slot = slot};
    }
    static constexpr WPQ_Action Popup(const char* text, const char* icon, int popup)
    {
        return {.text = text, .icon = icon, .popup = popup};
    }
    static constexpr WPQ_Action Button(const char* text, const char* tip, WPQ_SlotPtr slot, const char* icon32,
                                       const char* icon, int minimumWidth)
    {
        return {.text = text, .icon = icon, .icon32 = icon32, .minimumWidth = minimumWidth, .tip = tip, .slot = slot};
    }
    static constexpr WPQ_Action PopupButton(const char* text, const char* tip, int popup, const char* icon32,
                                            const char* icon, int minimumWidth)
    {
        return {.text = text, .icon = icon, .icon32 = icon32, .minimumWidth = minimumWidth, .tip = tip, .popup = popup};
    }
    static constexpr WPQ_Action Key(uint32_t key, WPQ_SlotPtr slot) { return {.key = key, .slot = slot}; }
};
