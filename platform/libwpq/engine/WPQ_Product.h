#pragma once
// Facts about the products by product code: names, whether a product is a
// server, and the engine's limits. The one place that decides them.
#include <cstdint>

enum : uint32_t {
    WPQ_PRODUCT_SERVER = 116, // the server's product configuration
};

// "Vandra Server" for the server, "Vandra" for the desktop and every other code.
const char* WPQ_GetProductName(uint32_t productCode);
// The family name that report titles and proposed file names carry: "Vandra"
// for every product. WPQ_GetFamilyNameEx is the same name; it exists for
// callers that ask by the product id of a configuration.
const char* WPQ_GetFamilyName(uint32_t productCode);
const char* WPQ_GetFamilyNameEx(uint32_t productCode);
// 1 for a server product.
int WPQ_IsServer(uint32_t productCode);
// The most scanner or processing threads a command may ask for: the limit the
// scanner applies.
uint32_t WPQ_GetMaxProcThreads(uint32_t productCode);
