/*
 * Answers product questions from the code alone: only WPQ_PRODUCT_SERVER is told apart, while the
 * family name and the thread limit are the same for every code.
 */
#include "engine/WPQ_Product.h"

#include "scan/ZRK_FileScanner.h"

const char* WPQ_GetProductName(uint32_t productCode)
{
    return WPQ_IsServer(productCode) ? "Vandra Server" : "Vandra";
}

const char* WPQ_GetFamilyName(uint32_t productCode)
{
    (void)productCode;
    return "Vandra";
}

const char* WPQ_GetFamilyNameEx(uint32_t productCode)
{
    return WPQ_GetFamilyName(productCode);
}

int WPQ_IsServer(uint32_t productCode)
{
    return productCode == WPQ_PRODUCT_SERVER;
}

uint32_t WPQ_GetMaxProcThreads(uint32_t productCode)
{
    (void)productCode;
    return ZRK_FileScanner::kMaxThreads;
}
