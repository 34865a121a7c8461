// Classification modules: the file format, the built-in modules, lookups and
// copies of loaded modules.
#include "WPQ_TestPaths.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "modules/WPQ_ModuleFile.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "modules/ZRK_ClsModule.h"
#include "modules/ZRK_ClsModuleList.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const char* kSmallModule = "module Test Plugin\n"
                           "version 1.2.3\n"
                           "mode manual\n"
                           "group Media\n"
                           "  group Pictures\n"
                           "    class Photos\n"
                           "      extensions jpg .JPEG\n"
                           "    end\n"
                           "  end\n"
                           "  class Archives\n"
                           "    extensions gz tar.gz\n"
                           "    patterns README* Makefile\n"
                           "  end\n"
                           "end\n";

// Parses text from memory; the file name only appears in the messages. Text that is accepted gives
// "parsed", so a case that should have been refused fails with a readable difference.
std::string ParseError(const std::string& text)
{
    WPQ_ModuleFile file;
    uint32_t err = 0;
    if (file.Parse("edited.vcm", text, &err)) return "parsed";
    EXPECT_EQ(err, ZRK_ERR_BAD_FORMAT);
    return file.GetMessage();
}

} // namespace

TEST(ClsModuleFile, ErrorsNameTheLine)
{
    const std::string head = "module M\nmode manual\n";
    // A block that is never closed is reported at the line that opened it, not at the end of the
    // text. A duplicate is reported at its second place together with the first owner's line.
    // Extensions and magic numbers are compared without regard to case, so "PDF" collides with
    // "pdf". Class names are unique in the whole module: a class A in group H collides with the
    // one in group G.
    struct Case {
        // A std::string and not a plain pointer, because one case holds a NUL byte and needs its
        // length of 10 given.
        std::string text;
        std::string message;
    } cases[] = {
        {head + "group G\n  class C\n    extensions a\n  end\nend\nbogus x\n", "edited.vcm:8: unknown keyword 'bogus'"},
        {head + "group G\n  class C\n    extensions a\n  end\n", "edited.vcm:3: the group 'G' has no 'end'"},
        {head + "group G\n  class C\n    extensions a\n", "edited.vcm:4: the class 'C' has no 'end'"},
        {head + "group G\n  class C\n  end\nend\n",
         "edited.vcm:4: the class 'C' has neither extensions, patterns, a kind nor magic numbers"},
        {head + "group G\n class C\n  kind script\n end\nend\n", "edited.vcm:5: 'script' is not a kind of file"},
        {head + "group G\n class A\n  kind executable\n end\n class B\n  kind executable\n end\nend\n",
         "edited.vcm:8: the kind 'executable' already belongs to the class 'A' (line 5)"},
        {head + "group G\n class C\n  magic 7f45x\n end\nend\n", "edited.vcm:5: '7f45x' is not a magic number"},
        {head + "group G\n class C\n  magic " + std::string(34, 'a') + "\n end\nend\n",
         "edited.vcm:5: '" + std::string(34, 'a') + "' is not a magic number"},
        {head + "group G\n class A\n  magic 7F454C46\n end\n class B\n  magic 7f454c46\n end\nend\n",
         "edited.vcm:8: the magic number '7f454c46' already belongs to the class 'A' (line 5)"},
        {head + "group G\n magic 1a01\nend\n", "edited.vcm:4: 'magic' belongs inside a class"},
        {head + "group G\n class A\n  extensions pdf\n end\n class B\n  extensions PDF\n end\nend\n",
         "edited.vcm:8: the extension 'pdf' already belongs to the class 'A' (line 5)"},
        {head + "group G\n class A\n  extensions a\n end\nend\ngroup H\n class A\n  extensions b\n end\nend\n",
         "edited.vcm:9: the class 'A' is already defined at line 4"},
        {head + "group G\n class A\n  extensions *.x\n end\nend\n", "edited.vcm:5: '*.x' is not an extension"},
        {"module M\nmode sideways\n", "edited.vcm:2: unknown mode 'sideways'"},
        {"module M\nmodule N\n", "edited.vcm:2: 'module' is given twice"},
        {"mode manual\ngroup G\n class C\n  extensions a\n end\nend\n", "edited.vcm:1: the module has no name"},
        {head + "group G\n class C\n  extensions a\n end\nend\nversion 2\n",
         "edited.vcm:8: 'version' belongs to the module header"},
        {head + "end\n", "edited.vcm:3: 'end' without an open group or class"},
        {head + "class C\n", "edited.vcm:3: the class 'C' is outside a group"},
        {"module M\nplatform-version 99.0\nmode manual\n", "edited.vcm:1: the module needs platform version 99.0"},
        {"module M\nmode auto-extension\ngroup A\nend\ngroup B\nend\n",
         "edited.vcm:3: an automatic module by extension or user needs exactly one empty group"},
        {"module M\nmode auto-cdate\ngroup A\nend\n", "edited.vcm:3: a module by date makes its own classes"},
        {std::string("module M\nmode manual\ngroup G\n class C\n  extensions a\x01\n end\nend\n"),
         "edited.vcm:5: the line holds a control character"},
        {std::string("module M\n\0", 10), "edited.vcm:2: the file holds a NUL byte"},
        {"module M\nid 4294967295\n", "edited.vcm:2: the id '4294967295' is not a number"},
        {head + "group G\n class " + std::string(300, 'x') + "\n", "edited.vcm:4: the class name is longer than 259"},
    };
    // Compares only the start of the message, so that text after the expected part does not
    // matter.
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text).rfind(c.message, 0), 0u) << ParseError(c.text);
}

TEST(ClsModuleFile, VersionNumbers)
{
    // Each part has three decimal places: 11 * 1000000 + 9 * 1000 + 16 = 11009016. Parts left out
    // count as 0, so "2" gives 2000000.
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber("11.9.16"), 11009016u);
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber("2"), 2000000u);
    // A part of 1000 would spill into the next place, so it is refused. The result 0 stands for
    // refused text, as it does for a fourth part, an empty part and an empty string.
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber("1.1000"), 0u);
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber("1.2.3.4"), 0u);
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber("1..2"), 0u);
    EXPECT_EQ(WPQ_ModuleFile::VersionNumber(""), 0u);
}

TEST(ClsModule, LoadsGroupsClassesAndFindsFiles)
{
    std::string dir = WPQ_TestScratchDir();
    WPQ_TestWriteFile(dir + "/small.vcm", kSmallModule);
    ZRK_ClsModule module;
    // Starts at 1, so the 0 below proves that a successful Load sets it.
    uint32_t err = 1;
    ASSERT_EQ(module.Load((dir + "/small.vcm").c_str(), &err), 1) << module.GetLoadMessage();
    EXPECT_EQ(err, 0u);
    EXPECT_STREQ(module.GetModuleName(), "Test Plugin");
    EXPECT_EQ(module.GetAbsModuleVersion(), 1002003u);
    EXPECT_EQ(module.Validate(), 1);
    EXPECT_EQ(module.GetClassList()->Count(), 2u);

    ZRK_ClsClassGroup* media = nullptr;
    ASSERT_EQ(module.GetGroup("Media", &media), 1);
    // The plain count takes only the classes directly in the group, here Archives; the total adds
    // those of sub-groups. IsClassInGroup looks into sub-groups too, while GetClass does not.
    EXPECT_EQ(media->GetClassCount(), 1u);
    EXPECT_EQ(media->GetTotalClassCount(), 2u);
    EXPECT_EQ(media->IsClassInGroup("Photos"), 1);
    ZRK_ClsClass* cls = nullptr;
    EXPECT_EQ(media->GetClass("Photos", &cls), 0); // only in the sub-group
    // The module's GetGroup finds top groups only, so the nested Pictures is not found here.
    EXPECT_EQ(module.GetGroup("Pictures", &media), 0);

    // Case is ignored, and only the end of a name counts as its extension: "a.b.gz" is claimed,
    // "photo.jpg.bak" is not. ".jpg" has nothing before its dot and "trailing." nothing after it,
    // so neither has an extension.
    struct {
        const char* file;
        const char* cls;
    } files[] = {
        {"holiday.JPG", "Photos"}, {"x.jpeg", "Photos"},       {"src.tar.gz", "Archives"}, {"README.md", "Archives"},
        {"makefile", "Archives"},  {"a.b.gz", "Archives"},     {".jpg", nullptr},          {"jpg", nullptr},
        {"notes.txt", nullptr},    {"photo.jpg.bak", nullptr}, {"trailing.", nullptr},
    };
    for (const auto& f : files) {
        cls = nullptr;
        int found = module.FindClass(f.file, &cls);
        EXPECT_EQ(found, f.cls ? 1 : 0) << f.file;
        // EXPECT_EQ does not end the test, so a failed lookup must be kept from reading a null
        // cls.
        if (f.cls && found) {
            EXPECT_STREQ(cls->GetClassName(), f.cls) << f.file;
        }
    }

    // The class's rules say what its extensions and patterns say.
    ZRK_ClsClass* archives = nullptr;
    ASSERT_EQ(module.GetClass("Archives", &archives), 1); // the module's list holds every class
    ZRK_SearchRuleList* rules = archives->GetRuleList();
    ASSERT_EQ(rules->Init(nullptr, nullptr, nullptr), 1);
    for (const char* name : {"x.GZ", "x.tar.gz", "README.txt", "MAKEFILE", "x.jpg", "Makefile.am"}) {
        WPQ_FileView view;
        WPQ_SetFileViewPath(&view, "/data", name);
        uint32_t evalErr = 0;
        int viaRules = rules->Evaluate(&view, nullptr, 0, &evalErr);
        // cls is compared only after a successful lookup, so a value left from an earlier round
        // cannot count. "x.jpg" is found, but as Photos; viaFind is 0 then, and the rules of
        // Archives must not match either.
        int viaFind = module.FindClass(name, &cls) && cls == archives;
        EXPECT_EQ(viaRules, viaFind) << name;
    }
    // The module's rule factory makes the kinds its class rules are made of.
    for (uint32_t kind : {ZRK_RULE_EXTENSION, ZRK_RULE_FILE_NAME}) {
        ASSERT_NE(module.GetRuleFactory()->GetRuleList()->GetListItem(kind), nullptr) << kind;
        ZRK_SearchRule* made = nullptr;
        ASSERT_EQ(module.GetRuleFactory()->NewRule(kind, &made), 1) << kind;
        EXPECT_EQ(made->GetRuleType(), kind);
        // A rule from NewRule is the caller's to end, and that is done through Destroy.
        made->Destroy();
    }

    // A deep copy answers alike and outlives its source.
    ZRK_ClsModule* copy = new ZRK_ClsModule;
    ASSERT_EQ(copy->CopyFrom(module), 1);
    // Emptying the source first shows that the copy shares no classes or tables with it. cls,
    // media, archives and rules came from the source and must not be used from here on unless they
    // are fetched again.
    module.ClearAll();
    EXPECT_EQ(copy->FindClass("a.tar.gz", &cls), 1);
    EXPECT_STREQ(cls->GetClassName(), "Archives");
    EXPECT_EQ(copy->Validate(), 1);
    ASSERT_EQ(copy->GetGroup("Media", &media), 1);
    EXPECT_EQ(media->IsClassInGroup("Photos"), 1);
    delete copy;
}

// A version suffix is no extension; files no name claims are claimed by
// their execute bit or their first bytes, read from the real file.
TEST(ClsModule, VersionSuffixesAndContentsClaimWhatNoNameClaims)
{
    // Programs is claimed by the execute bit or by its magic number, the others by magic number or
    // extension. The magic number of Short is the beginning of that of Zones, so a file can match
    // both.
    const char* text = "module Kinds\nmode manual\ngroup G\n"
                       "  class Libraries\n    extensions so\n  end\n"
                       "  class Programs\n    kind executable\n    magic 7f454c46\n  end\n"
                       "  class Zones\n    magic 545a6966\n  end\n"
                       "  class Short\n    magic 545a\n  end\n"
                       "  class Text\n    extensions txt\n  end\nend\n";
    std::string dir = WPQ_TestScratchDir() + "/kinds";
    std::filesystem::create_directories(dir);
    WPQ_TestWriteFile(dir + "/kinds.vcm", text);
    ZRK_ClsModule module;
    uint32_t err = 0;
    ASSERT_EQ(module.Load((dir + "/kinds.vcm").c_str(), &err), 1) << module.GetLoadMessage();
    EXPECT_TRUE(module.HasContentClasses());

    // Trailing parts made of digits are dropped before the extension is taken: "libz.so.1.2.13"
    // shrinks to "libz.so" and "notes.txt.2" to "notes.txt". "kubectl.1.31" shrinks to a name
    // without an extension, so no class claims it.
    struct Name {
        const char* file;
        const char* cls;
    } names[] = {
        {"libz.so.1.2.13", "Libraries"}, {"libz.so.1", "Libraries"}, {"notes.txt.2", "Text"},
        {"kubectl.1.31", nullptr},       {"2024", nullptr},          {"x.1", nullptr},
    };
    for (const Name& n : names) {
        ZRK_ClsClass* cls = nullptr;
        EXPECT_EQ(module.FindClass(n.file, &cls), n.cls ? 1 : 0) << n.file;
        if (n.cls && cls) {
            EXPECT_STREQ(cls->GetClassName(), n.cls) << n.file;
        }
    }

    // "prog" is claimed by its mode, "elf" without an execute bit by its first bytes. "zone"
    // starts with both magic numbers and goes to the longer one; "tz" matches only the short one.
    // "tiny" holds one byte, less than any magic number here, and must be handled like the empty
    // file.
    struct Content {
        const char* file;
        // In the "elf" row the literal is split after \x7f because a hex escape takes in every hex
        // digit that follows, and the E would become part of it.
        std::string bytes;
        mode_t mode;
        const char* cls;
    } files[] = {
        {"prog", "#!/bin/sh\n", 0755, "Programs"},
        {"elf",
         std::string("\x7f"
                     "ELF\2\1\1",
                     7),
         0644, "Programs"},
        {"zone", "TZif2\n", 0644, "Zones"},
        {"tz", "TZ--", 0644, "Short"},
        {"plain", "hello\n", 0644, nullptr},
        {"tiny", "T", 0644, nullptr},
        {"empty", "", 0644, nullptr},
    };
    for (const Content& f : files) {
        WPQ_TestWriteFile(dir + "/" + f.file, f.bytes);
        // chmod sets the mode exactly, whatever the umask was when the file was created.
        chmod((dir + "/" + f.file).c_str(), f.mode);
    }
    ASSERT_EQ(symlink("prog", (dir + "/link").c_str()), 0);
    // Opening a FIFO for reading blocks until a writer comes, so a lookup that tried to read this
    // one would hang the test.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0755), 0);
    auto classOf = [&](const char* name) -> std::string {
        struct stat st;
        // lstat describes the link itself. With stat, "link" would come back with the type and
        // mode of "prog" and count as a program.
        if (lstat((dir + "/" + name).c_str(), &st) != 0) return "missing";
        WPQ_FileView view;
        WPQ_SetFileViewPath(&view, dir.c_str(), name);
        // WPQ_SetFileViewPath is given only folder and name, so the size is filled in here.
        view.size = uint64_t(st.st_size);
        ZRK_ClsClass* cls = nullptr;
        return module.FindClassOfContent(view, st.st_mode, &cls) ? cls->GetClassName() : "";
    };
    for (const Content& f : files)
        EXPECT_EQ(classOf(f.file), f.cls ? f.cls : "") << f.file;
    // A link and a FIFO are no programs, whatever their bits; neither is read.
    EXPECT_EQ(classOf("link"), "");
    EXPECT_EQ(classOf("fifo"), "");

    // A copy claims alike.
    ZRK_ClsModule copy;
    ASSERT_EQ(copy.CopyFrom(module), 1);
    WPQ_FileView view;
    WPQ_SetFileViewPath(&view, dir.c_str(), "zone");
    // The length of "TZif2\n", set by hand because this view does not go through classOf.
    view.size = 6;
    ZRK_ClsClass* cls = nullptr;
    ASSERT_EQ(copy.FindClassOfContent(view, S_IFREG | 0644, &cls), 1);
    EXPECT_STREQ(cls->GetClassName(), "Zones");
    // Same file and same bytes, but the mode passed in now has an execute bit, and that goes
    // before the magic number.
    ASSERT_EQ(copy.FindClassOfContent(view, S_IFREG | 0700, &cls), 1);
    EXPECT_STREQ(cls->GetClassName(), "Programs");
}

TEST(ClsModule, RefusedFileLeavesModuleEmptyAndReportsLine)
{
    std::string dir = WPQ_TestScratchDir();
    std::string text = kSmallModule;
    text.replace(text.find("extensions gz"), 13, "extenshuns gz");
    WPQ_TestWriteFile(dir + "/broken.vcm", text);
    ZRK_ClsModule module;
    uint32_t err = 0;
    EXPECT_EQ(module.Load((dir + "/broken.vcm").c_str(), &err), 0);
    EXPECT_EQ(err, ZRK_ERR_BAD_FORMAT);
    EXPECT_EQ(module.GetLoadMessage(), dir + "/broken.vcm:11: unknown keyword 'extenshuns'");
    EXPECT_EQ(module.GetClassList()->Count(), 0u);

    EXPECT_EQ(module.Load((dir + "/missing.vcm").c_str(), &err), 0);
    // A file that cannot be opened gives the system's error number, not the format error.
    EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
}

TEST(ClsModule, BuiltInModulesLoadAndValidate)
{
    struct {
        const char* file;
        const char* name;
        uint32_t mode;
        uint32_t id;
    } builtIns[] = {
        {"default.vcm", "Default File Classification Plugin", 0, 1},
        {"extension.vcm", "Extension-Based Classification Plugin", 1, 2},
        {"user.vcm", "User-Based Classification Plugin", 2, 3},
        {"creation-date.vcm", "Creation Date-Based Classification Plugin", 3, 4},
        {"modification-date.vcm", "Modification Date-Based Classification Plugin", 4, 5},
        {"access-date.vcm", "Last Access Date-Based Classification Plugin", 5, 6},
    };
    for (const auto& b : builtIns) {
        ZRK_ClsModule module;
        uint32_t err = 0;
        std::string path = WPQ_TestBuildModulesDir() + "/" + b.file;
        ASSERT_EQ(module.Load(path.c_str(), &err), 1) << module.GetLoadMessage();
        EXPECT_STREQ(module.GetModuleName(), b.name);
        EXPECT_EQ(module.GetMode(), b.mode);
        EXPECT_EQ(module.GetModuleId(), b.id);
        EXPECT_EQ(module.Validate(), 1) << b.file;
        // The conditional operator binds weaker than ||, so this reads (mode is 1 or 2) ? 1 : 0.
        // Those are the modules by extension and by user, the same two that the parser wants to
        // have exactly one empty group.
        EXPECT_EQ(module.IsMasterGroupRequired(), b.mode == 1 || b.mode == 2 ? 1 : 0);
    }

    // The default module sorts common files by type.
    ZRK_ClsModule def;
    uint32_t err = 0;
    ASSERT_EQ(def.Load((WPQ_TestBuildModulesDir() + "/default.vcm").c_str(), &err), 1);
    // A lower bound, so that classes can be added to the module without touching this test.
    EXPECT_GT(def.GetClassList()->Count(), 300u);
    // Only the top group is fixed. IsClassInGroup searches its sub-groups, so classes may be
    // renamed or moved within it.
    struct {
        const char* file;
        const char* topGroup;
    } types[] = {
        {"report.PDF", "Documents"},
        {"sheet.xlsx", "Documents"},
        {"photo.jpg", "Images"},
        {"song.mp3", "Audio"},
        {"film.mkv", "Video"},
        {"backup.tar.gz", "Archives"},
        {"main.cpp", "Source Code"},
        {"run.sh", "Source Code"},
        {"setup.exe", "Executables"},
        {"font.ttf", "Fonts"},
        {"CMakeLists.txt", "Source Code"},
    };
    for (const auto& t : types) {
        ZRK_ClsClass* cls = nullptr;
        ASSERT_EQ(def.FindClass(t.file, &cls), 1) << t.file;
        ZRK_ClsClassGroup* group = nullptr;
        ASSERT_EQ(def.GetGroup(t.topGroup, &group), 1);
        EXPECT_EQ(group->IsClassInGroup(cls->GetClassName()), 1) << t.file << " is " << cls->GetClassName();
    }
}

TEST(ClsModule, NameTables)
{
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetModeName(0u), "MANUAL");
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetModeName(2u), "AUTO-USER");
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetModeName(5u), "AUTO-ADATE");
    // A number past the last mode gets the name of mode 0, so the name alone does not tell the two
    // apart.
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetModeName(6u), "MANUAL");
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetPlatformName(0u), "ALL");
    EXPECT_STREQ(ZRK_ClsModuleInfo::GetPlatformName(2u), "UNIX");
    ZRK_ClsClass cls("A");
    cls.SetClassName("");
    // An empty name comes back as a null pointer, not as "", so callers must test it before they
    // use it as text.
    EXPECT_EQ(cls.GetClassName(), nullptr);
}

TEST(ClsModuleList, FolderLoadSkipsBrokenFilesAndUserFolderOverrides)
{
    std::string dir = WPQ_TestScratchDir();
    std::string user = dir + "/user";
    std::filesystem::create_directories(user);
    ZRK_ClsModuleList list;
    uint32_t err = 0;
    ASSERT_EQ(list.LoadModules(WPQ_TestBuildModulesDir().c_str(), user.c_str(), &err), 1);
    EXPECT_EQ(list.Count(), 6u);
    ZRK_ClsModuleInfo* info = nullptr;
    ASSERT_EQ(list.GetModule("Extension-Based Classification Plugin", &info), 1);
    EXPECT_EQ(list.GetListItem("Extension-Based Classification Plugin")->GetId(), 2u);
    // Module names are matched with regard to case, unlike the file names in FindClass.
    EXPECT_EQ(list.IsModuleExists("extension-based classification plugin"), 0);

    // An administrator's copy of a built-in replaces it; a broken file is skipped.
    std::string edited = WPQ_TestReadFile(WPQ_TestBuildModulesDir() + "/user.vcm");
    // Only the author changes. Name and id stay those of the built-in module, which lets the copy
    // take its place instead of adding an entry.
    edited.replace(edited.find("author Vandra"), 13, "author Site Admin");
    WPQ_TestWriteFile(user + "/user.vcm", edited);
    WPQ_TestWriteFile(user + "/mine.vcm", std::string(kSmallModule));
    WPQ_TestWriteFile(user + "/broken.vcm", "module Broken\nmode manual\ngroup G\n");
    struct Sink : ZRK_ReportSink {
        std::vector<std::string> texts;
        void OnReport(const ZRK_ReportMessage& m) override { texts.push_back(m.text); }
    } sink;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    uint32_t refused = 0;
    int loaded = list.LoadFolder(user.c_str(), 1, &refused, &err);
    // Put back before the first ASSERT: a failing one leaves the function, and the global sink
    // would then point to a destroyed local object.
    ZRK_SetReportSink(previous);
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find(user + "/broken.vcm:3: the group 'G' has no 'end'"), std::string::npos)
        << sink.texts[0];
    EXPECT_EQ(refused, 1u);
    // Six built-ins plus "Test Plugin"; the edited copy replaces an entry and the broken file adds
    // none. The broken file is counted in refused but does not make LoadFolder fail.
    EXPECT_EQ(list.Count(), 7u);
    ASSERT_EQ(list.GetModule("User-Based Classification Plugin", &info), 1);
    EXPECT_STREQ(info->GetModuleAuthor(), "Site Admin");
    EXPECT_EQ(info->GetModuleId(), 3u);
    ASSERT_EQ(list.GetModule("Test Plugin", &info), 1);
    // The file names no id, so the list gives the first one after the built-ins' 1 to 6.
    EXPECT_EQ(info->GetModuleId(), 7u);

    ZRK_ClsModule module;
    ASSERT_EQ(list.LoadModule("Test Plugin", &module, &err), 1);
    // The 7 can only come from the list, since the module file read by LoadModule has no id of its
    // own.
    EXPECT_EQ(module.GetModuleId(), 7u);
    EXPECT_EQ(list.LoadModule("No Such Plugin", &module, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_NOT_FOUND);

    ZRK_ConfigObj obj("Plugins");
    ASSERT_EQ(list.Serialize(&obj), 1);
    ZRK_ClsModuleList back;
    ASSERT_EQ(back.Deserialize(&obj), 1);
    ASSERT_EQ(back.Count(), list.Count());
    // Only a is tested for the end; the equal counts asserted above keep b from running out first.
    for (auto *a = list.GetHead(), *b = back.GetHead(); a; a = a->GetNext(), b = b->GetNext()) {
        EXPECT_STREQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetId(), b->GetId());
        EXPECT_EQ(a->GetValue()->GetMode(), b->GetValue()->GetMode());
        EXPECT_STREQ(a->GetValue()->GetIconName(), b->GetValue()->GetIconName());
    }

    ZRK_ClsModuleList copy(list);
    list.ClearAll();
    EXPECT_EQ(copy.Count(), 7u);
    EXPECT_EQ(copy.IsModuleExists("Test Plugin"), 1);

    EXPECT_EQ(list.LoadFolder((dir + "/absent").c_str(), 1, nullptr, &err), 0);
    EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
}

// The list a run picks its module from reads only headers: the module asked
// for loads as from a full list, a broken body is refused with its line when
// that module is asked for, and the ids are those of the full list.
TEST(ClsModuleList, HeaderListLoadsTheAskedModuleAndRefusesABrokenBody)
{
    std::string dir = WPQ_TestScratchDir();
    std::string installed = dir + "/installed", user = dir + "/user";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(user);
    std::string good = std::string(kSmallModule).insert(std::string(kSmallModule).find("mode"), "id 10\n");
    WPQ_TestWriteFile(installed + "/good.vcm", good);
    WPQ_TestWriteFile(installed + "/broken.vcm", "module Broken Plugin\nid 11\nmode manual\ngroup G\n");
    // A user's copy of the good module with a broken body leaves the installed one.
    WPQ_TestWriteFile(user + "/override.vcm", good.substr(0, good.find("end\n")) + "bogus\nend\nend\n");

    struct Sink : ZRK_ReportSink {
        std::vector<std::string> texts;
        void OnReport(const ZRK_ReportMessage& m) override { texts.push_back(m.text); }
    } sink;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_ClsModuleList list;
    uint32_t err = 0;
    ASSERT_EQ(list.LoadModuleHeaders(installed.c_str(), user.c_str(), &err), 1);
    EXPECT_TRUE(sink.texts.empty()) << "bodies are not read yet";
    // The user's copy has the same module name as the installed one, so the two files make one
    // entry beside "Broken Plugin".
    EXPECT_EQ(list.Count(), 2u);

    ZRK_ClsModule module, other;
    // The user's copy is tried first, refused and reported; then the installed file is loaded, so
    // the call still succeeds.
    int loaded = list.LoadModule("Test Plugin", &module, &err);
    int brokenLoaded = list.LoadModule("Broken Plugin", &other, &err);
    // Kept here because the next call writes to err again.
    uint32_t brokenErr = err;
    int missing = list.LoadModule("No Such Plugin", &other, &err);
    ZRK_SetReportSink(previous);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(brokenLoaded, 0);
    EXPECT_EQ(brokenErr, ZRK_ERR_BAD_FORMAT);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(err, ZRK_ERR_NOT_FOUND);
    // One message for the user's copy and one for the broken module, in the order of the calls. A
    // name that is not in the list only gives an error code.
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_NE(sink.texts[0].find(user + "/override.vcm:9: unknown keyword 'bogus'"), std::string::npos)
        << sink.texts[0];
    EXPECT_NE(sink.texts[1].find(installed + "/broken.vcm:4: the group 'G' has no 'end'"), std::string::npos)
        << sink.texts[1];

    ZRK_ClsModule fromFull;
    ZRK_ClsModuleList full;
    ASSERT_EQ(full.LoadModules(installed.c_str(), user.c_str(), &err), 1);
    ASSERT_EQ(full.LoadModule("Test Plugin", &fromFull, &err), 1);
    EXPECT_EQ(module.GetModuleId(), 10u);
    EXPECT_EQ(fromFull.GetModuleId(), 10u);
    // Both ways must settle on the same file, the installed one, not just on the same module name.
    EXPECT_STREQ(module.GetFileName(), fromFull.GetFileName());
    EXPECT_EQ(module.GetClassList()->Count(), fromFull.GetClassList()->Count());

    // Headers that cannot tell the ids (no id; one id in two modules): the
    // list is read in full and agrees with LoadModules.
    for (const char* extra : {"module No Id\nmode auto-cdate\n", "module Same Id\nid 10\nmode auto-mdate\n"}) {
        // Both rounds write to the same file name, so each sees one extra module and not the one
        // from the round before.
        WPQ_TestWriteFile(user + "/extra.vcm", extra);
        ZRK_ClsModuleList headers;
        ASSERT_EQ(headers.LoadModuleHeaders(installed.c_str(), user.c_str(), &err), 1);
        ASSERT_EQ(full.LoadModules(installed.c_str(), user.c_str(), &err), 1);
        ASSERT_EQ(headers.Count(), full.Count()) << extra;
        for (auto *a = headers.GetHead(), *b = full.GetHead(); a; a = a->GetNext(), b = b->GetNext()) {
            EXPECT_STREQ(a->GetName(), b->GetName());
            EXPECT_EQ(a->GetId(), b->GetId()) << a->GetName();
        }
        ASSERT_EQ(headers.LoadModule("Test Plugin", &module, &err), 1);
        ASSERT_EQ(full.LoadModule("Test Plugin", &fromFull, &err), 1);
        EXPECT_EQ(module.GetModuleId(), fromFull.GetModuleId()) << extra;
    }

    // The installed modules: the same names and ids as the full list.
    ZRK_ClsModuleList builtIns, builtInsFull;
    ASSERT_EQ(builtIns.LoadModuleHeaders(WPQ_TestBuildModulesDir().c_str(), nullptr, &err), 1);
    ASSERT_EQ(builtInsFull.LoadModules(WPQ_TestBuildModulesDir().c_str(), nullptr, &err), 1);
    ASSERT_EQ(builtIns.Count(), builtInsFull.Count());
    for (auto *a = builtIns.GetHead(), *b = builtInsFull.GetHead(); a; a = a->GetNext(), b = b->GetNext()) {
        EXPECT_STREQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetId(), b->GetId());
    }
}

// A class's rules are made on the first GetRuleList: threads that ask at
// once get the one list, and a copy made before anyone asked gets its own.
TEST(ClsModuleThreads, RuleListsAreMadeOnceOnFirstUse)
{
    std::string dir = WPQ_TestScratchDir();
    WPQ_TestWriteFile(dir + "/small.vcm", kSmallModule);
    ZRK_ClsModule module, copy;
    uint32_t err = 0;
    ASSERT_EQ(module.Load((dir + "/small.vcm").c_str(), &err), 1);
    // Copied before anyone asks for a rule list, so the copied classes must be able to make theirs
    // on their own.
    ASSERT_EQ(copy.CopyFrom(module), 1);

    std::vector<const ZRK_ClsClass*> classes;
    for (auto* item = module.GetClassList()->GetHead(); item; item = item->GetNext())
        classes.push_back(item->GetValue());
    // Sized before the threads start and not changed after, so the references they hold stay
    // valid. Each thread appends only to its own vector and needs no lock.
    std::vector<std::vector<const ZRK_SearchRuleList*>> seen(4);
    std::vector<std::thread> threads;
    for (auto& lists : seen)
        threads.emplace_back([&classes, &lists] {
            for (const ZRK_ClsClass* cls : classes)
                lists.push_back(cls->GetRuleList());
        });
    // All threads have to be done before their vectors are read below.
    for (std::thread& t : threads)
        t.join();
    // The threads walk the classes in the same order, so equal vectors mean that each class gave
    // every thread the same pointer.
    for (const auto& lists : seen)
        EXPECT_EQ(lists, seen[0]);

    ZRK_ClsClass *archives = nullptr, *copied = nullptr;
    ASSERT_EQ(module.GetClass("Archives", &archives), 1);
    ASSERT_EQ(copy.GetClass("Archives", &copied), 1);
    ASSERT_NE(copied->GetRuleList(), nullptr);
    EXPECT_NE(copied->GetRuleList(), archives->GetRuleList());
    // gz and tar.gz (one extension rule, one name rule), README* and Makefile.
    EXPECT_EQ(archives->GetRuleList()->GetRuleCount(), 4u);
    EXPECT_EQ(copied->GetRuleList()->GetRuleCount(), 4u);
}
