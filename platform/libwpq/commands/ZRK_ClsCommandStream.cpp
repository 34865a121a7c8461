#include "commands/ZRK_ClsCommandStream.h"

#include "commands/ZRK_ClsCommandList.h"
#include "commands/ZRK_ClsCommandReader.h"

namespace
{
// A list of more commands is read after its parse, as any list: its room
// for the nodes to come is made before the parse has checked the list.
constexpr uint32_t kMostStreamed = 1u << 16;
} // namespace

ZRK_ClsCommandStream::ZRK_ClsCommandStream(WPQ_ConfigUser* userConfig) : m_userConfig(userConfig) {}

ZRK_ClsCommandStream::~ZRK_ClsCommandStream() = default;

void ZRK_ClsCommandStream::Opened(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth)
{
    if (depth != 1 || m_list) return;
    ZRK_ConfigNode node(&index, record);
    if (!node.HasName("CommandListObj")) return;
    m_list = node;
    const uint32_t children = node.ChildCount();
    if (children > kMostStreamed) return;
    m_inList = true;
    m_reader = std::make_unique<ZRK_ClsCommandReader>(m_userConfig, children);
    m_reader->Start(ZRK_ClsCommandList::ThreadsFor(children));
}

void ZRK_ClsCommandStream::Closed(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth)
{
    if (!m_inList) return;
    ZRK_ConfigNode node(&index, record);
    if (depth == 1) {
        m_inList = false; // the list is whole; the reader is closed once the parse is
    } else if (depth == 2 && node.HasName("ClsCommand")) {
        m_reader->Add(node);
    }
}

void ZRK_ClsCommandStream::Ended(bool ok)
{
    if (!m_reader) return;
    // Closed only now: a reader may look at the index's count, which the
    // parse sets last. A whole parse has closed the list.
    if (ok) {
        m_parsed = true;
        m_reader->Close();
    } else {
        m_reader->Cancel();
    }
}

ZRK_ClsCommandReader* ZRK_ClsCommandStream::ReaderOf(ZRK_ConfigNode list)
{
    return m_parsed && list && list == m_list ? m_reader.get() : nullptr;
}
