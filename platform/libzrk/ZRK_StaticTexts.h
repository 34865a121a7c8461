#pragma once
// The read-only parts of program files (the executable or a shared library)
// that stay loaded while the process runs: a text that lies there never
// changes, so a writer that remembers such a text by its address needs not
// compare its bytes again (ZRK_ConfigImageEncoder). A library passes the
// address of anything of its own to Trust once, before it writes; only a
// library the programs are linked with may, never a plug-in that can be
// unloaded (its pages could come back writable, holding other bytes).
//
// Threads: any thread may call both; Trust takes a lock, Holds none.
class ZRK_StaticTexts
{
  public:
    // Takes in the segments without write access of the loaded file that
    // holds address. Once a file; a file beyond the room kept is left out.
    static void Trust(const void* address);
    // Whether the byte at text lies in a trusted segment.
    static bool Holds(const void* text);
};
