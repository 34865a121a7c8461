#include "base/WPQ_ProductVersion.h"

const char* WPQ_GetProductVersion()
{
    return "11.9.16";
}
