#pragma once
// What the hostile clients of the control port share: frames sent by hand
// on a transport, so that a test can do what no well-behaved client does.
#include "ZRK_NetLink.h"
#include "ZRK_NetTransport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vandratest
{

// The server's answer to an upload that announces size bytes (the status
// code: 0 ready), sent by hand so that no data need follow; 0xFFFFFFFF when
// no answer came.
inline uint32_t AnnounceUpload(ZRK_NetTransport* t, const std::string& path, uint64_t size)
{
    std::vector<uint8_t> put;
    for (int i = 0; i < 8; ++i)
        put.push_back(uint8_t(size >> (8 * i)));
    put.insert(put.end(), 4, 0);
    put.insert(put.end(), path.begin(), path.end());
    uint32_t err = 0;
    ZRK_NetFrame status;
    if (!t->GetLink()->SendFrame(ZRK_FRAME_FILE_PUT, 4242, put.data(), put.size(), &err) ||
        !t->GetLink()->ReadFrame(5000, &status, &err) || status.type != ZRK_FRAME_FILE_STATUS ||
        status.payload.size() < 4)
        return 0xFFFFFFFF;
    return uint32_t(status.payload[0]) | uint32_t(status.payload[1]) << 8 | uint32_t(status.payload[2]) << 16 |
           uint32_t(status.payload[3]) << 24;
}

} // namespace vandratest
