#pragma once
// Reader of classification module files: the text format an administrator
// edits (see docs/MODULES.md). Parsing checks the whole file — syntax, names,
// values, duplicates, the structure each mode needs — before anything is
// built from it, so a file with an error is refused as a whole and the
// message names the file and the line.
//
// Not thread-safe; one object per file being read.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class WPQ_ModuleFile
{
  public:
    struct ClassDef {
        std::string name;
        uint32_t line = 0;
        std::vector<std::string> extensions; // lower case, without the leading dot
        std::vector<std::string> patterns;   // shell patterns on the whole file name
        // What claims a file that no name claims ("kind executable": a
        // regular file with an execute bit; "magic": its first bytes).
        bool executable = false;
        std::vector<std::string> magics; // the bytes themselves, 1 to 16 each
    };
    struct GroupDef {
        std::string name;
        uint32_t line = 0;
        std::vector<GroupDef> groups;
        std::vector<ClassDef> classes;
    };
    struct Header {
        std::string name, version, platformVersion, date, time, status, author, icon;
        uint32_t id = 0xFFFFFFFF; // none given
        uint32_t mode = 0;
        uint32_t platform = 0;
        uint32_t minVersionType = 0;
        int isProtected = 0;
    };

    // Parses text read from the file named file (used in messages). 1 on
    // success; 0 with err = ZRK_ERR_BAD_FORMAT and the reason, "file:line:
    // text", in GetMessage().
    int Parse(const char* file, const std::string& text, uint32_t* err);
    // Reads and parses a file; a file that cannot be read gives its errno
    // code and a message naming it. Files above 16 MB are refused.
    int ParseFile(const char* file, uint32_t* err);
    // Reads and checks only the header of a file (the lines before the first
    // group), as ParseFile would; GetGroups() stays empty. A file that passes
    // may still be refused by ParseFile for its body.
    int ParseHeaderFile(const char* file, uint32_t* err);

    const Header& GetHeader() const { return m_header; }
    const std::vector<GroupDef>& GetGroups() const { return m_groups; }
    const std::string& GetMessage() const { return m_message; }

    // "11.9.16" -> 11009016 (major * 1000000 + minor * 1000 + patch); 0 for
    // a text that is not one to three dot-separated numbers below 1000.
    static uint32_t VersionNumber(const char* text);
    // Platform version of this build; modules made for a newer one are refused.
    static const char* PlatformVersion();

  private:
    int Fail(uint32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Reset(const char* file);
    int CheckFile(const char* file, uint32_t* err);
    // 1 for a keyword line (keyword and value set), 0 for a blank or comment
    // line, -1 (message set) for a line that no module file may hold.
    int SplitLine(uint32_t line, std::string* raw, std::string* keyword, std::string* value);
    int HeaderLine(uint32_t line, const std::string& keyword, const std::string& value);
    int ParseHeaderLine(uint32_t line, const std::string& keyword, const std::string& value);
    int CheckHeader();
    int CheckStructure();
    int CheckClasses(const GroupDef& group);

    std::string m_file;
    Header m_header;
    std::vector<GroupDef> m_groups;
    std::string m_message;
    std::vector<std::string> m_seenHeader;
    struct Owner {
        const std::string* className; // a key of m_classLines
        uint32_t line;
    };
    std::unordered_map<std::string, Owner> m_extOwners;     // extension -> class that claims it
    std::unordered_map<std::string, Owner> m_magicOwners;   // magic bytes -> class that claims them
    Owner m_executableOwner{nullptr, 0};                    // the class of kind executable
    std::unordered_map<std::string, uint32_t> m_classLines; // class name -> its line
};
