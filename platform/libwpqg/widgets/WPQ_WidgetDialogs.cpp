/*
 * Holds the dialog table in a function-local static, so even a Set during static initialisation
 * finds it built.
 */
#include "widgets/WPQ_WidgetDialogs.h"

#include <utility>

namespace
{
WPQ_WidgetDialogs& Table()
{
    static WPQ_WidgetDialogs table;
    return table;
}
} // namespace

const WPQ_WidgetDialogs& WPQ_WidgetDialogs::Get()
{
    return Table();
}

WPQ_WidgetDialogs WPQ_WidgetDialogs::Set(WPQ_WidgetDialogs table)
{
    return std::exchange(Table(), std::move(table));
}
