#pragma once
// Told of an image's objects as ZRK_ConfigIndex::Parse reaches them, on the
// parsing thread, so that a reader can take each part of a large message
// while the rest is still being parsed: a client reads the first commands of
// a list as the parse goes on through the last.
//
// The nodes of an object told Closed may be read from any thread from then
// on, all but the object's own next sibling (its Next), which the parse sets
// when it reaches that sibling. They stay valid while the index holds the
// image: if the parse fails, Ended(false) comes before the records go, and
// must not return while another thread still reads them.
#include <cstdint>

class ZRK_ConfigIndex;

class ZRK_ConfigIndexListener
{
  public:
    virtual ~ZRK_ConfigIndexListener() = default;

    // Objects deeper than this (the root is at 0) are not told of; read
    // once, as the parse starts.
    virtual uint32_t Depth() const = 0;
    // An object's record is read, its children not yet.
    virtual void Opened(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) = 0;
    // Every record of the object's subtree is read.
    virtual void Closed(const ZRK_ConfigIndex& index, uint32_t record, uint32_t depth) = 0;
    // The parse is over: ok, the whole image is indexed; else it is refused
    // and its records are about to be freed.
    virtual void Ended(bool ok) = 0;
};
