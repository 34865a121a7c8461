#include "commands/ZRK_ClsCommandWriter.h"

#include "ZRK_ConfigSink.h"
#include "base/WPQ_HelperThreads.h"
#include "commands/ZRK_ClsCommand.h"

#include <algorithm>
#include <utility>

namespace
{
// Written first, alone: a list's commands are mostly alike, and these bring
// the names of nearly all the fields the others write.
constexpr size_t kLeadCommands = 16;
// A part's commands: few enough that the threads end together, enough that
// a part's own buffer and joining cost little beside its writing.
constexpr size_t kPartCommands = 32;
} // namespace

ZRK_ClsCommandWriter::ZRK_ClsCommandWriter(std::vector<ZRK_ClsCommand*> commands) : m_commands(std::move(commands)) {}

int ZRK_ClsCommandWriter::Write(ZRK_ConfigSink& sink, unsigned threads)
{
    const size_t count = m_commands.size();
    const size_t lead = std::min(count, kLeadCommands);
    if (!WriteRange(sink, 0, lead)) return 0;
    if (threads <= 1 || lead == count) return WriteRange(sink, lead, count);
    for (size_t first = lead; first < count; first += kPartCommands) {
        std::unique_ptr<ZRK_ConfigSink> part = sink.NewPart();
        if (!part) return WriteRange(sink, lead, count); // a sink written in order only
        m_parts.push_back({std::move(part), first, std::min(first + kPartCommands, count)});
    }
    WPQ_HelperThreads::Shared().Run(threads - 1, [this] { WriteParts(); });
    std::vector<const ZRK_ConfigSink*> written;
    for (const Part& part : m_parts)
        if (part.written) written.push_back(part.sink.get());
    sink.ExpectParts(written.data(), written.size());
    for (Part& part : m_parts) {
        if (part.written && sink.JoinPart(*part.sink)) continue;
        // Here a new name goes into the table, and a limit fails the sink
        // at the record that passes it.
        if (!WriteRange(sink, part.first, part.end)) return 0;
    }
    return 1;
}

void ZRK_ClsCommandWriter::WriteParts()
{
    for (size_t p; (p = m_nextPart++) < m_parts.size();) {
        Part& part = m_parts[p];
        try {
            part.written = WriteRange(*part.sink, part.first, part.end);
        } catch (...) {
            part.written = false; // written again by the caller, where it throws
        }
    }
}

int ZRK_ClsCommandWriter::WriteRange(ZRK_ConfigSink& sink, size_t first, size_t end) const
{
    for (size_t i = first; i < end; ++i) {
        // The next command's memory comes in while this one is written.
        if (i + 1 < end) m_commands[i + 1]->PrefetchImage();
        if (!sink.BeginObject("ClsCommand") || !m_commands[i]->Serialize(sink) || !sink.EndObject()) return 0;
    }
    return 1;
}
