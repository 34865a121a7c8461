#pragma once
// What the tool's commands that talk to a server share, defined once: the
// connection they hold for one command (closed when it goes out of scope),
// the report id that names no report, and the printf form of a 32-bit value.
#include "ZRK_Vandra.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdint>
#include <memory>

using Connection = std::unique_ptr<ZRK_VandraInterface>;

// The tool's server, connected and logged in as its options say; null when
// that failed (ConnectServer has said why).
inline Connection Connect(ZRK_Vandra* tool)
{
    ZRK_VandraInterface* connection = nullptr;
    return Connection(tool->ConnectServer(&connection) ? connection : nullptr);
}

constexpr uint32_t kNoReport = 0xFFFFFFFF;

inline unsigned long Ul(uint32_t value)
{
    return static_cast<unsigned long>(value);
}
