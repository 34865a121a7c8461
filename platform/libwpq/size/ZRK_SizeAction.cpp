/*
 * Turns a threshold action's numeric codes into fixed names and moves its fields to and from
 * configuration. Serialize and Deserialize take the same table from ZRK_SizeActionFields::Get, so
 * one row there serves both directions. The object form of Serialize wraps its target in a sink
 * and hands over to the sink form.
 */
#include "size/ZRK_SizeAction.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "ZRK_String.h"
#include "base/WPQ_FieldTable.h"

#include <cstring>

namespace
{

// count is the only bound on the read, so it must match the list: with 3 names, code 2 gives the
// last and code 3 gives "INV".
const char* NameOf(const char* const* names, uint32_t count, uint32_t code)
{
    return code < count ? names[code] : "INV";
}

} // namespace

// A friend of the action, because the rows refer to its private members.
struct ZRK_SizeActionFields {
    static const WPQ_FieldDesc* Get(size_t* count)
    {
        using A = ZRK_SizeAction;
        static const WPQ_FieldDesc fields[] = {
            WPQ_FIELD(A, "ActionId", WPQ_FIELD_U32, m_actionId),
            WPQ_FIELD(A, "CondMode", WPQ_FIELD_U32, m_condMode),
            WPQ_FIELD(A, "CondDir", WPQ_FIELD_TEXT, m_condDir),
            WPQ_FIELD(A, "CondType", WPQ_FIELD_U32, m_condType),
            WPQ_FIELD(A, "CondValue", WPQ_FIELD_U32, m_condValue),
            WPQ_FIELD(A, "CondUnits", WPQ_FIELD_U32, m_condUnits),
            WPQ_FIELD(A, "ActionType", WPQ_FIELD_U32, m_actionType),
            WPQ_FIELD(A, "ActionValue", WPQ_FIELD_TEXT, m_actionValue),
        };
        *count = sizeof fields / sizeof fields[0];
        return fields;
    }
};

int ZRK_SizeAction::SetCondDir(const char* path)
{
    // Null is passed on as an empty text.
    return ZRK_SetPath(m_condDir, path ? path : "");
}

int ZRK_SizeAction::SetActionValue(const char* value)
{
    return ZRK_SetPath(m_actionValue, value ? value : "");
}

const char* ZRK_SizeAction::GetCondModeName() const
{
    static const char* const names[] = {"EID", "EDU", "DIR"};
    return NameOf(names, 3, m_condMode);
}

const char* ZRK_SizeAction::GetCondTypeName() const
{
    static const char* const names[] = {"GT", "LT", "EQ"};
    return NameOf(names, 3, m_condType);
}

const char* ZRK_SizeAction::GetUnitsName() const
{
    static const char* const names[] = {"FILES", "MBYTES", "GBYTES", "TBYTES", "MSPACE", "GSPACE", "TSPACE", "PSPACE"};
    return NameOf(names, 8, m_condUnits);
}

const char* ZRK_SizeAction::GetActionTypeName() const
{
    // A name's position is its code, so a new one goes at the end and the count below grows with
    // it.
    static const char* const names[] = {"EMAIL-HTML", "EMAIL-TEXT", "REPORT-HTML", "REPORT-TEXT",
                                        "REPORT-CSV", "CUSTOM-CMD", "USER-CMD",    "REPORT-XML",
                                        "REPORT-QZR", "REPORT-SQL", "REPORT-PDF"};
    return NameOf(names, 11, m_actionType);
}

int ZRK_SizeAction::Serialize(ZRK_ConfigObj* object) const
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return Serialize(sink);
}

int ZRK_SizeAction::Serialize(ZRK_ConfigSink& sink) const
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = ZRK_SizeActionFields::Get(&count);
    return WPQ_WriteFields(fields, count, this, sink);
}

int ZRK_SizeAction::Deserialize(const ZRK_ConfigObj* object)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = ZRK_SizeActionFields::Get(&count);
    // A null object gives 0 before any field is touched.
    return object && WPQ_ReadFields(fields, count, this, object);
}
