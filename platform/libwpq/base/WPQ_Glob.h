#pragma once
#include <bitset>
#include <string>

// Shell wildcard patterns over file names as bytes: '*' any run of bytes,
// '?' one byte, "[...]" one byte of a set (ranges "a-z", negation "[!...]" or
// "[^...]", classes such as "[:digit:]"), '\' takes the next byte literally.
// A '[' without its closing ']' is an ordinary byte. No byte is special
// otherwise: '*' also matches '/' and a leading '.'.
//
// Matching does not depend on the process locale: a module's patterns sort a
// file the same way in the server, the command-line tool and a test. Case is
// folded for ASCII letters only when asked; callers that fold pass both texts
// already in lower case.
//
// Threads: stateless; any number of threads may match at once.
class WPQ_Glob
{
  public:
    // 1 when the whole of name matches pattern (both NUL-terminated).
    static int Match(const char* pattern, const char* name);
    // 1 when pattern holds a wildcard byte ('*', '?' or '['): a pattern
    // without one names exactly one file name.
    static int HasWildcard(const char* pattern);
    // The bytes the last byte of a name that matches pattern can be: a cheap
    // test that rules most names out before Match (all bytes when the
    // pattern ends in '*' or '?').
    static void LastBytes(const char* pattern, std::bitset<256>* bytes);
    // The longest run of literal bytes in pattern, which every matching name
    // holds somewhere ("" when there is none): the test for patterns that
    // end in '*'. Throws std::bad_alloc as std::string does.
    static std::string LongestLiteral(const char* pattern);
};
