// libFuzzer target for the configuration image parser. Every input is tried
// twice: as it is, and with its checksum made right, so that the fuzzer gets
// past the checksum into the record parser. An accepted image must save back
// to an image that loads to the same bytes again, and a listener of the parse
// must hear of objects in a well-formed order and of one end that agrees with
// the parse.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigIndexListener.h"
#include "ZRK_ConfigObj.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

ZRK_ConfigLimits Limits()
{
    ZRK_ConfigLimits limits;
    limits.maxImageSize = 1 << 20;
    limits.maxFieldCount = 1 << 16;
    limits.maxTextSize = 1 << 16;
    limits.maxDepth = 64;
    return limits;
}

// Checks each event against the objects still open: an object closes only
// after every object opened within it, at the depth it opened at, and only
// objects within the depth are told of.
class OrderCheck : public ZRK_ConfigIndexListener
{
  public:
    uint32_t Depth() const override { return 3; }
    void Opened(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) override
    {
        if (m_ended || depth > Depth() || depth != m_open.size() || index.At(record).kind != ZRK_FIELD_OBJECT) abort();
        m_open.push_back(record);
    }
    void Closed(const ZRK_ConfigIndex&, uint32_t record, uint32_t depth) override
    {
        if (m_ended || m_open.empty() || m_open.back() != record || depth + 1 != m_open.size()) abort();
        m_open.pop_back();
    }
    void Ended(bool ok) override
    {
        if (m_ended || (ok && !m_open.empty())) abort();
        m_ended = true;
        m_ok = ok;
    }
    bool EndedAs(int ok) const { return m_ended && m_ok == (ok != 0); }

  private:
    std::vector<uint32_t> m_open;
    bool m_ended = false;
    bool m_ok = false;
};

void Try(const uint8_t* data, size_t size)
{
    static const ZRK_ConfigLimits limits = Limits();
    uint32_t err = 0;
    {
        ZRK_ConfigIndex index;
        OrderCheck check;
        const int parsed = index.Parse(data, size, limits, &err, &check);
        if (!check.EndedAs(parsed)) abort();
    }
    ZRK_ConfigObj target("T");
    if (!target.LoadFromBuffer(data, size, &err, limits)) {
        if (err == 0 || target.GetFieldCount() != 0) abort();
        return;
    }
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    ZRK_ConfigObj again("T");
    if (!target.SaveToBuffer(first, &err, limits)) abort();
    if (!again.LoadFromBuffer(first.data(), first.size(), &err, limits)) abort();
    if (!again.SaveToBuffer(second, &err, limits) || first != second) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Try(data, size);
    if (size >= ZRK_ConfigImage::kHeaderSize) {
        std::vector<uint8_t> fixed(data, data + size);
        const size_t body = ZRK_ConfigImage::kHeaderSize;
        uint32_t crc = static_cast<uint32_t>(crc32_z(0, fixed.data() + body, fixed.size() - body));
        for (int i = 0; i < 4; ++i)
            fixed[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
        Try(fixed.data(), fixed.size());
    }
    return 0;
}
