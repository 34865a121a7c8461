/*
 * Returns the build's version macro as a constant string, which callers must not free.
 */
#include "base/WPQ_ProductVersion.h"

#include "ZRK_Version.h"

const char* WPQ_GetProductVersion()
{
    return ZRK_PRODUCT_VERSION;
}
