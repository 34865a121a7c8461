#include "ZRK_Dck.h"

#include <cstdlib>
#include <string>

namespace
{

// The value every installation shares unless VANDRA_FILE_KEY says otherwise.
constexpr const char* kBuiltInKey = "Vandra-11.9-Configuration-Key";

} // namespace

const char* ZRK_GetDck()
{
    static const std::string key = [] {
        const char* setting = getenv("VANDRA_FILE_KEY");
        return std::string(setting && *setting ? setting : kBuiltInKey);
    }();
    return key.c_str();
}
