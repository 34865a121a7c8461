#pragma once
// Reads the commands of a list while the message that holds it is parsed:
// given to the parse of a reply read in place (ZRK_ConfigIndexListener), it
// hands each "ClsCommand" of the first "CommandListObj" object below the
// root to a reader as soon as the command's records are parsed, and helpers
// read them while the parse goes on to the next. ZRK_ClsCommandList then
// takes the commands read in place of reading the list itself.
#include "ZRK_ConfigIndexListener.h"
#include "ZRK_ConfigNode.h"

#include <cstdint>
#include <memory>

class WPQ_ConfigUser;
class ZRK_ClsCommandReader;

class ZRK_ClsCommandStream : public ZRK_ConfigIndexListener
{
  public:
    // Commands for a list of that user configuration.
    explicit ZRK_ClsCommandStream(WPQ_ConfigUser* userConfig);
    // Stops a reading that still runs.
    ~ZRK_ClsCommandStream() override;
    ZRK_ClsCommandStream(const ZRK_ClsCommandStream&) = delete;
    ZRK_ClsCommandStream& operator=(const ZRK_ClsCommandStream&) = delete;

    uint32_t Depth() const override { return 2; }
    void Opened(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) override;
    void Closed(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) override;
    void Ended(bool ok) override;

    // After a whole parse: the reader of list's commands, when list is the
    // object this stream read; null otherwise (nothing was parsed, the parse
    // failed, or the list is another one).
    ZRK_ClsCommandReader* ReaderOf(ZRK_ConfigNode list);

  private:
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigNode m_list; // the list object, once opened
    bool m_inList = false; // its children are being parsed
    bool m_parsed = false; // the parse ended well
    std::unique_ptr<ZRK_ClsCommandReader> m_reader;
};
