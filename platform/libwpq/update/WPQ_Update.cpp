/*
 * Turns an update record's package type number into a constant string.
 */
#include "update/WPQ_Update.h"

const char* WPQ_Update::GetPackageTypeName() const
{
    switch (m_packageType) {
    case 0: return "Update";
    case 1: return "Setup";
    default: return "INV";
    }
}
