#pragma once
// Writes a list's commands to a sink, a "ClsCommand" object each, in order;
// a long list, to a sink that takes parts written apart (the image a server
// sends), on a few threads: the first commands are written first, so that
// the names every command uses are in the image's table, then the rest in
// parts of a few dozen, joined in order. A part that brings a name of its
// own or would pass a limit is written again in its place, one command at a
// time, so the image is the one a single thread writes, byte for byte.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class ZRK_ClsCommand;
class ZRK_ConfigSink;

class ZRK_ClsCommandWriter
{
  public:
    // The commands, none null, which must not change until Write returns.
    explicit ZRK_ClsCommandWriter(std::vector<ZRK_ClsCommand*> commands);

    // Writes them on that many threads, the caller's among them: 1 on
    // success; 0 when the sink refused one (the sink then holds those before).
    int Write(ZRK_ConfigSink& sink, unsigned threads);

  private:
    struct Part {
        std::unique_ptr<ZRK_ConfigSink> sink;
        size_t first, end; // the commands
        bool written = false;
    };
    // Writes the commands [first, end) to sink.
    int WriteRange(ZRK_ConfigSink& sink, size_t first, size_t end) const;
    // Takes parts until none are left (each thread's job).
    void WriteParts();

    std::vector<ZRK_ClsCommand*> m_commands;
    std::vector<Part> m_parts;
    std::atomic<size_t> m_nextPart{0};
};
