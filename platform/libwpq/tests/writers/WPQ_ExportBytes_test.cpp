// The exact bytes of the exported reports: a classification report and a
// disk-space analysis made in code (hostile names of every byte, invalid
// UTF-8, markup, commas, quotes and formulas, ties of size and name, missing
// folders, owners and times) written as HTML, CSV, XML and text and compared
// with the files of tests/data/export-bytes, which the writers made before
// their fast paths. A writer may get faster; its output stays the same.
//
// After a deliberate change of a format, VANDRA_UPDATE_EXPORT_BYTES=1 writes
// the new files into the source tree (check them, then commit them).
#include "WPQ_ReportTestKit.h"
#include "ZRK_Time.h"
#include "report/ZRK_ClsReport.h"
#include "size/ZRK_SizeReport.h"
#include "writers/WPQ_ReportExport.h"
#include "writers/WPQ_SizeReportModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kGoldenDir = WPQ_TEST_DATA_DIR "/export-bytes";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names that take every path of the escapes: each byte but '/' and NUL,
// sequences that are not UTF-8 (overlong, surrogate, beyond U+10FFFF, cut
// short), C1 controls and non-characters, markup, CSV separators and formulas.
std::vector<std::string> HostileNames()
{
    std::vector<std::string> names = {"a&b <script>alert(1)</script>.txt",
                                      "=cmd|' -C calc'!A0",
                                      "+1.csv",
                                      "-minus",
                                      "@at",
                                      "quote\"d, comma's.csv",
                                      "new\nline\r.txt",
                                      "tab\there",
                                      "back\\slash \\x0A.txt",
                                      "bad\xff\xfe utf8 \xc3(.bin",
                                      "overlong \xc0\xaf \xe0\x80\xaf",
                                      "surrogate \xed\xa0\x80",
                                      "beyond \xf4\x90\x80\x80",
                                      "cut \xe6\x97",
                                      "c1 \xc2\x80 \xc2\x9f",
                                      "nonchar \xef\xbf\xbe \xef\xbf\xbf",
                                      "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 caf\xc3\xa9.txt",
                                      "del\x7f",
                                      std::string(255, 'L')};
    for (int b = 1; b < 256; ++b)
        if (b != '/') names.push_back(std::string("n") + char(b) + "x");
    return names;
}

// A classification report: two levels of groups, classes with hostile
// names, files in folders the path table knows and one it does not, owners
// known and unknown, times of every kind.
void MakeClsReport(ZRK_ClsReport& report)
{
    report.SetReportTitle("Golden <b>&amp; \"report\"");
    report.SetCommandName("cmd, =1+1");
    report.SetHostName("host-\xe4\xf6");
    report.SetUserName("user");
    report.SetDate("2026/12/14");
    report.SetTime("13:45:59");
    report.SetLabel("label's");
    report.SetPluginName("plug\\in");
    report.SetTotalDirs(5);
    report.SetExcludedDirs(2);
    report.SetExcludedFiles(3);
    report.SetExcludedSpace(4096);
    report.SetProcessTime(1234);
    report.SetFilesPerSec(98765.4);
    report.GetInputs()->AddItemToTail(0, "/srv/data", 1u);
    report.GetInputs()->AddItemToTail(1, "/srv/in,put \"x\"", 2u);
    report.GetResultsModule()->SetModuleName("Golden Module");

    const char* owners[] = {"root", "user,1", "=evil", "\xc3\xa9l\xc3\xa8ve <b>", "bad\xff"};
    std::vector<uint32_t> userIds;
    for (const char* owner : owners)
        userIds.push_back(report.GetUserList()->FindOrAdd(owner)->GetUserId());
    userIds.push_back(999999); // an owner the report does not hold
    const char* dirs[] = {"/srv/data", "/srv/da,ta \"q\"", "/srv/<dir>&amp;", "/srv/\xff\x01 bad", "/"};
    std::vector<uint32_t> dirIds;
    for (const char* dir : dirs)
        dirIds.push_back(report.GetPathHash()->GetPathId(dir));
    dirIds.push_back(777777); // a folder the path table does not hold

    struct ClassSpec {
        const char* group;
        const char* sub;
        const char* name;
    };
    const ClassSpec specs[] = {{"Documents & <Data>", nullptr, "Plain"},
                               {"Documents & <Data>", "Sub \"quoted\", too", "Comma, \"Quote\""},
                               {"=Formula group", nullptr, "=SUM(A1)"},
                               {"Unknown Files", nullptr, nullptr}};
    std::vector<ZRK_ClsResultsClass*> classes;
    std::vector<std::vector<ZRK_ClsResultsGroup*>> groupsOf;
    for (const ClassSpec& spec : specs) {
        ZRK_ClsResultsGroup* group = nullptr;
        if (!report.GetResultsModule()->GetGroup(spec.group, &group)) {
            ASSERT_TRUE(report.GetResultsModule()->AddGroup(spec.group, &group));
        }
        std::vector<ZRK_ClsResultsGroup*> chain{group};
        if (spec.sub) {
            ZRK_ClsResultsGroup* sub = nullptr;
            ASSERT_TRUE(group->AddGroup(spec.sub, &sub));
            chain.push_back(sub);
        }
        ZRK_ClsResultsClass* cls = nullptr;
        ASSERT_TRUE(chain.back()->AddClass(spec.name, &cls));
        ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
        classes.push_back(cls);
        groupsOf.push_back(chain);
    }

    const uint64_t epoch = ZRK_UnixToAbsTime(0, 0);
    const uint64_t base = ZRK_UnixToAbsTime(1765720000, 0); // 2025-12-14
    const uint64_t times[] = {0,
                              epoch,
                              ZRK_UnixToAbsTime(-86400 * 400, 0),
                              base,
                              base + 10000000ull * 59,
                              base + 10000000ull * 61,
                              ZRK_UnixToAbsTime(4102444800ll, 500000000)};
    const std::vector<std::string> names = HostileNames();
    uint64_t totalSpace = 0;
    uint32_t n = 0;
    for (size_t i = 0; i < names.size(); ++i)
        for (int copy = 0; copy < (i % 9 == 0 ? 3 : 1); ++copy) { // ties: the same name and size in other folders
            tagWPQ_FILE_EX e{};
            e.fileName = names[i].c_str();
            e.dirId = dirIds[(i + size_t(copy)) % dirIds.size()];
            e.userId = userIds[i % userIds.size()];
            e.attributes = 0x20;
            e.size = i % 11 == 0 ? 0 : (i % 13 == 0 ? UINT64_MAX / 3 : uint64_t(i * 37 % 1000));
            e.filtered = i % 2;
            e.fileDate.creationTime = times[i % 7];
            e.fileDate.modificationTime = times[(i + 3) % 7];
            e.fileDate.lastAccessTime = times[(i + 5) % 7] + uint64_t(i) * 10000000ull;
            const size_t c = i % classes.size();
            ASSERT_TRUE(classes[c]->GetFilePool()->AddFileItem(&e, nullptr));
            classes[c]->SetFileCount(classes[c]->GetFileCount() + 1);
            classes[c]->SetTotalSize(classes[c]->GetTotalSize() + e.size);
            if (e.filtered) {
                classes[c]->AddFilterFiles(1);
                classes[c]->AddFilterSpace(e.size);
            }
            for (ZRK_ClsResultsGroup* g : groupsOf[c]) {
                g->SetFileCount(g->GetFileCount() + 1);
                g->SetTotalSize(g->GetTotalSize() + e.size);
                if (e.filtered) {
                    g->SetFilterFiles(g->GetFilterFiles() + 1);
                    g->SetFilterSpace(g->GetFilterSpace() + e.size);
                }
            }
            ZRK_UserInfo* user = nullptr;
            if (report.GetUserList()->GetUserInfo(e.userId, &user)) user->AddFile(e.size);
            totalSpace += e.size;
            ++n;
        }
    report.SetTotalFiles(n);
    report.SetTotalSpace(totalSpace);
    report.GetResultsModule()->SetTotalFiles(n);
    report.GetResultsModule()->SetTotalSpace(totalSpace);
}

// A disk-space analysis of two analysed folders, nested directories with
// hostile names and files of every kind of name, owners by uid (none of them
// a user of this machine, so the names are the numbers).
void MakeSizeReport(ZRK_SizeReport& report)
{
    report.SetReportTitle("Size <golden>");
    report.SetCommandName("size, \"cmd\"");
    report.SetHostName("host");
    report.SetUserName("user");
    report.SetDate("2026/12/14");
    report.SetTime("13:45:59");
    report.SetTotalDirs(4);
    report.SetProcessTime(321);
    report.SetFilesPerSec(1000);
    report.GetInputs()->AddItemToTail(0, "/srv/a&b", 1u);
    ZRK_MemPool1* pool = report.NewPool();
    const std::vector<std::string> names = HostileNames();
    size_t next = 0;
    auto addDir = [&](ZRK_SizeTree* parent, const char* name) {
        auto* entry = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
        *entry = tagZRK_SIZE_LIST_ITEM{};
        entry->name = ZRK_SizeReport::CopyName(pool, name, uint32_t(strlen(name)));
        entry->subtree = report.NewNode(pool);
        entry->attributes = 0x10;
        entry->subtree->SetName(entry->name);
        entry->subtree->SetParentTree(parent);
        parent->LinkItem(entry);
        return entry;
    };
    auto addFiles = [&](ZRK_SizeTree* node, size_t count) {
        uint64_t space = 0;
        for (size_t k = 0; k < count && next < names.size(); ++k, ++next) {
            auto* e = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
            *e = tagZRK_SIZE_LIST_ITEM{};
            e->name = ZRK_SizeReport::CopyName(pool, names[next].c_str(), uint32_t(names[next].size()));
            e->size = next * 101 % 5000;
            e->uid = 4000000000u + uint32_t(next % 3);
            e->attributes = 0x20;
            e->fileDate.creationTime = ZRK_UnixToAbsTime(1765720000 + int64_t(next) * 7, 0);
            e->fileDate.modificationTime = next % 5 ? ZRK_UnixToAbsTime(1765720000 + int64_t(next) * 61, 0) : 0;
            e->fileDate.lastAccessTime = ZRK_UnixToAbsTime(1765720000 + int64_t(next) * 3600, 0);
            node->LinkItem(e);
            node->SetFileCount(node->GetFileCount() + 1);
            space += e->size;
        }
        return space;
    };
    ZRK_SizeTree* root = report.GetSizeTree();
    tagZRK_SIZE_LIST_ITEM* top = addDir(root, "/srv/a&b");
    tagZRK_SIZE_LIST_ITEM* sub = addDir(top->subtree, "sub, \"dir\" <x>");
    tagZRK_SIZE_LIST_ITEM* deep = addDir(sub->subtree, "deep \xff\x01");
    tagZRK_SIZE_LIST_ITEM* other = addDir(root, "/srv/other=1");
    const uint64_t deepSpace = addFiles(deep->subtree, 90);
    const uint64_t subSpace = addFiles(sub->subtree, 80);
    const uint64_t topSpace = addFiles(top->subtree, 60);
    const uint64_t otherSpace = addFiles(other->subtree, 100);
    auto total = [](tagZRK_SIZE_LIST_ITEM* e, uint32_t files, uint64_t space) {
        e->subtree->SetTotalFiles(files);
        e->subtree->SetTotalSpace(space);
        e->size = space;
    };
    total(deep, 90, deepSpace + 4096);
    total(sub, 170, subSpace + deep->size + 4096);
    total(top, 230, topSpace + sub->size + 4096);
    total(other, uint32_t(names.size() - 230), otherSpace + 4096);
    root->SetTotalFiles(uint32_t(names.size()));
    root->SetTotalSpace(top->size + other->size);
}

class ExportBytes : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Times are shown in local time: one zone for every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        m_dir = WPQ_ReportTestKit::ScratchDir("export-bytes");
    }
    void TearDown() override { EXPECT_EQ(system(("rm -rf '" + m_dir + "'").c_str()), 0); }

    // Exports through the writer of format and compares the file with the
    // golden one of that name.
    template <class ExportFn> void Expect(const std::string& golden, ExportFn exportTo)
    {
        const std::string path = m_dir + "/" + golden;
        uint32_t err = 0;
        ASSERT_TRUE(exportTo(path.c_str(), &err)) << golden << ": error " << err;
        const std::string actual = ReadAll(path);
        const std::string goldenPath = kGoldenDir + "/" + golden;
        if (getenv("VANDRA_UPDATE_EXPORT_BYTES")) {
            std::ofstream(goldenPath, std::ios::binary) << actual;
            return;
        }
        const std::string expected = ReadAll(goldenPath);
        ASSERT_FALSE(expected.empty()) << goldenPath << " is missing";
        size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        EXPECT_EQ(actual.size(), expected.size()) << golden;
        EXPECT_EQ(at, expected.size()) << golden << " differs from byte " << at << ": \""
                                       << actual.substr(at > 40 ? at - 40 : 0, 100) << "\"";
    }
    std::string m_dir;
};

TEST_F(ExportBytes, ClassificationReportInEveryTextFormat)
{
    ZRK_ClsReport report;
    MakeClsReport(report);
    struct Case {
        const char* golden;
        uint32_t format;
        uint32_t sortingMode;
        uint32_t filesPerClass;
        uint32_t levels;
        int filterOnly;
    };
    // Every file (the whole class in order), the first few by the
    // ascending mode, and the filter's files only.
    const Case cases[] = {
        {"cls-all.html", 0, 0, 0xFFFFFFFF, 0, 0}, {"cls-all.csv", 2, 0, 0xFFFFFFFF, 0, 0},
        {"cls-all.xml", 5, 0, 0xFFFFFFFF, 0, 0},  {"cls-all.txt", 1, 0, 0xFFFFFFFF, 0, 0},
        {"cls-top.html", 0, 2, 7, 1, 0},          {"cls-top.csv", 2, 2, 7, 1, 0},
        {"cls-filter.html", 0, 1, 50, 2, 1},      {"cls-filter.csv", 2, 3, 50, 2, 1},
        {"cls-summary.html", 11, 0, 10, 0, 0},    {"cls-summary.csv", 13, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        report.SetSortingMode(c.sortingMode);
        WPQ_ReportExport::Options options;
        options.filesPerClass = c.filesPerClass;
        options.levels = c.levels;
        options.filterOnly = c.filterOnly;
        Expect(c.golden, [&](const char* path, uint32_t* err) {
            return WPQ_ReportExport::Export(&report, c.format, path, options, nullptr, err);
        });
    }
}

TEST_F(ExportBytes, DiskSpaceAnalysisAsHtmlAndCsv)
{
    ZRK_SizeReport report;
    MakeSizeReport(report);
    for (const auto& [golden, format] : {std::pair{"size-all.html", 0u}, {"size-all.csv", 2u}}) {
        WPQ_SizeReportModel model(&report, nullptr, 0, 0);
        Expect(golden, [&](const char* path, uint32_t* err) {
            return WPQ_ReportExport::Export(model, format, path, 0, nullptr, err);
        });
    }
    WPQ_SizeReportModel top(&report, nullptr, 2, 25);
    Expect("size-top.csv",
           [&](const char* path, uint32_t* err) { return WPQ_ReportExport::Export(top, 2, path, 0, nullptr, err); });
}

} // namespace
