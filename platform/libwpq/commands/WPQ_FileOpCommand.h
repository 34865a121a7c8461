#pragma once
// What the copy and delete commands share, for a command class C (which
// names this template its friend): the medium file delay of 5, four scan
// threads and two streams by default, and the forms of their settings, each
// the base part, C's own field table (C::Fields) and the inputs, under the
// XML element C::kXmlName. Reads are all or nothing. Copies are deep.
#include "commands/WPQ_Command.h"

#include <cstddef>

template <class C> class WPQ_FileOpCommand : public WPQ_Command
{
  public:
    explicit WPQ_FileOpCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig, 5)
    {
        m_shared.maxScanThreads = 4;
        m_shared.streamCount = 2;
    }

    using WPQ_Command::Serialize;
    int Serialize(ZRK_ConfigSink& sink) override
    {
        size_t count = 0;
        const WPQ_FieldDesc* fields = C::Fields(&count);
        return WriteTable(fields, count, Self(), sink);
    }
    // Starts loading what Serialize reads (WPQ_Prefetch).
    void PrefetchImage() const
    {
        const C* self = static_cast<const C*>(this);
        static const WPQ_FieldLines lines = [self] {
            size_t count = 0;
            const WPQ_FieldDesc* fields = C::Fields(&count);
            return WPQ_FieldLines(fields, count, self);
        }();
        PrefetchTable(lines, self);
    }
    int Deserialize(ZRK_ConfigObj* object) override { return DeserializeStaged(Self(), object); }
    // Reads straight into this command; on 0 it is left part read (see
    // WPQ_Command::DeserializeStaged).
    int DeserializeNew(ZRK_ConfigObj* object) { return object && DeserializeNew(ZRK_ConfigNode(object)); }
    int DeserializeNew(ZRK_ConfigNode object)
    {
        size_t count = 0;
        const WPQ_FieldDesc* fields = C::Fields(&count);
        return ReadTable(fields, count, Self(), object);
    }
    int ExportXml(pugi::xml_node& parent)
    {
        size_t count = 0;
        const WPQ_FieldDesc* fields = C::Fields(&count);
        return ExportTable(fields, count, Self(), C::kXmlName, parent);
    }
    int ImportXml(const pugi::xml_node& element)
    {
        size_t count = 0;
        const WPQ_FieldDesc* fields = C::Fields(&count);
        C read(*Self());
        if (!read.ImportTable(fields, count, &read, element)) return 0;
        *Self() = read;
        return 1;
    }

  private:
    C* Self() { return static_cast<C*>(this); }
};
