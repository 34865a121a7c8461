// Rule kinds and operators against a tree of real files; lists, ids,
// validity, evaluation errors and threads.
#include "RuleTestTree.h"
#include "ZRK_Error.h"
#include "base/WPQ_OwnerNames.h"
#include "rules/ZRK_SearchRuleAge.h"
#include "rules/ZRK_SearchRuleAttr.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleName.h"
#include "rules/ZRK_SearchRuleUser.h"

#include <libexif/exif-data.h>

#include <grp.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using ruletest::FileRecord;

namespace
{

// Writes the local calendar day in the form date rules take, with 00 for a part that is left open:
// a time in May 2019 without its day gives "2019/05/00", which stands for the whole month.
std::string DateText(time_t t, bool month, bool day)
{
    struct tm parts {
    };
    localtime_r(&t, &parts);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections; tm_mday already
    // starts at 1.
    snprintf(text, sizeof text, "%04d/%02d/%02d", parts.tm_year + 1900, month ? parts.tm_mon + 1 : 0,
             day ? parts.tm_mday : 0);
    return text;
}

// A JPEG whose EXIF block holds the camera model.
std::string JpegWithModel(const char* model)
{
    ExifData* data = exif_data_new();
    ExifEntry* entry = exif_entry_new();
    // The length includes the terminator, because EXIF counts it as part of an ASCII value.
    size_t length = strlen(model) + 1;
    entry->tag = EXIF_TAG_MODEL;
    entry->format = EXIF_FORMAT_ASCII;
    entry->components = length;
    entry->size = static_cast<unsigned int>(length);
    // libexif frees this buffer together with the entry, so it has to come from malloc and not
    // from new.
    entry->data = static_cast<unsigned char*>(malloc(length));
    memcpy(entry->data, model, length);
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    // The content took its own reference when the entry was added. Giving up this one leaves the
    // content as the owner, and the later unref of the data frees both.
    exif_entry_unref(entry);
    unsigned char* block = nullptr;
    unsigned int size = 0;
    // libexif allocates the block, and it is independent of the data object, which can therefore
    // go before the block is copied. It is freed with free below.
    exif_data_save_data(data, &block, &size);
    exif_data_unref(data);
    std::string jpeg = "\xFF\xD8\xFF\xE1";
    // The segment length is stored high byte first and counts its own two bytes. A block of 300
    // bytes gives 302, written as 01 2E. It has to fit 16 bits, so the block may have at most
    // 65533 bytes.
    jpeg += static_cast<char>((size + 2) >> 8);
    jpeg += static_cast<char>((size + 2) & 0xFF);
    jpeg.append(reinterpret_cast<char*>(block), size);
    // The end marker follows directly: the file holds no picture, since its tags are all the tests
    // look at.
    jpeg += "\xFF\xD9";
    free(block);
    return jpeg;
}

// The tree is built once for the whole suite and shared by its tests through static members. The
// expectations depend on exact sizes, times and modes, so a test that needs to change a file makes
// one of its own, as the test for unreadable content does.
class RuleTree : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        using namespace ruletest;
        dir = new std::string(MakeTempDir("rules"));
        const std::string& d = *dir;
        // 12 + 1470 + 6 = 1488 bytes: above 1 KB, inside the range from 1000 to 2000, beginning
        // with "hello" and ending with "needle". The size and text cases use all of this.
        std::string report = "hello World\n" + std::string(1470, '.') + "needle";
        WriteFile(d + "/report.TXT", report);
        // The explicit length of 4 keeps the zero byte, at which a plain string literal would be
        // cut off. The bytes 90 00 thus lie at offset 2 and CA FE at the end.
        WriteFile(d + "/prog.bin", std::string("MZ\x90\x00", 4) + std::string(60, '\x11') + "\xCA\xFE");
        WriteFile(d + "/.hidden", "");
        WriteFile(d + "/readonly.dat", "x");
        // The mode is changed after writing, since a read-only file might not open for writing.
        chmod((d + "/readonly.dat").c_str(), 0444);
        WriteFile(d + "/sparse.img", "");
        // Extends the file to 3 MB without writing any data, so its size is large while it takes
        // up next to nothing on disk. The size on disk and sparse attribute cases rest on this
        // gap.
        truncate((d + "/sparse.img").c_str(), 3 * 1024 * 1024);
        symlink("report.TXT", (d + "/link").c_str());
        // Opening a pipe for reading can block until a writer comes, and there is none here, so a
        // content rule has to leave it alone.
        mkfifo((d + "/pipe").c_str(), 0644);
        std::string big(40000, 'a');
        // The word covers bytes 32765 to 32770, so with a boundary at 32768 its first three
        // letters lie before it and the other three after. A search that treats each block on its
        // own would miss it.
        big.replace(32765, 6, "needle"); // straddles the first read
        WriteFile(d + "/big.txt", big);
        WriteFile(d + "/old.txt", "old");
        // 400 days is more than a year whether counted in days or in years, and 10 o'clock gives
        // the time of day rules a value outside the afternoon range.
        oldTime = LocalTimeAgo(400, 10, 0, 0);
        SetTimes(d + "/old.txt", oldTime, oldTime);
        WriteFile(d + "/future.txt", "f");
        // The modification time lies two days ahead, while the other time is now.
        SetTimes(d + "/future.txt", time(nullptr), time(nullptr) + 2 * 86400);
        WriteFile(d + "/hour.txt", "h");
        // Three days ago at 14:30: the age and the time of day are both known exactly, and both
        // serve as limits in the table.
        hourTime = LocalTimeAgo(3, 14, 30, 0);
        SetTimes(d + "/hour.txt", hourTime, hourTime);
        mkdir((d + "/sub").c_str(), 0755);
        mkdir((d + "/sub/deep").c_str(), 0755);
        WriteFile(d + "/sub/deep/notes.md", "notes");
        WriteFile(d + "/photo.jpg", JpegWithModel("VandraCam"));
        // The records are made last, after each file has its final size, mode and times.
        files = new std::map<std::string, std::unique_ptr<FileRecord>>;
        for (const char* name : {"report.TXT", "prog.bin", ".hidden", "readonly.dat", "sparse.img", "link", "pipe",
                                 "big.txt", "old.txt", "future.txt", "hour.txt", "sub/deep/notes.md", "photo.jpg"})
            (*files)[name] = std::make_unique<FileRecord>(d + "/" + name);
    }

    static void TearDownTestSuite()
    {
        // The tree goes first, because its path is read from the string deleted below.
        ruletest::RemoveTree(*dir);
        delete files;
        delete dir;
    }

    // An unknown name throws from at() instead of quietly adding an empty record.
    static const WPQ_FileView& File(const std::string& name) { return **files->at(name); }

    static std::string* dir;
    static std::map<std::string, std::unique_ptr<FileRecord>>* files;
    static time_t oldTime;
    static time_t hourTime;
};

std::string* RuleTree::dir = nullptr;
std::map<std::string, std::unique_ptr<FileRecord>>* RuleTree::files = nullptr;
time_t RuleTree::oldTime = 0;
time_t RuleTree::hourTime = 0;

// One rule and what it should say about some files. Which of the values, numbers and units count
// depends on the kind and operator; the others stay empty or 0.
struct KindCase {
    uint32_t kind;
    uint32_t op;
    std::string value;
    std::string value2;
    uint64_t number1;
    uint64_t number2;
    uint32_t units;
    uint32_t flags;
    std::vector<std::pair<const char*, int>> expect; // file -> 1 match, 0 no match
};

// Sets up a rule from a table row and returns it with a deleter that destroys it through
// DestroyObject, so it is released even when an ASSERT leaves the test early. The rule is not
// initialised yet; that is the caller's next step.
std::unique_ptr<ZRK_SearchRule, void (*)(ZRK_SearchRule*)> MakeRule(const KindCase& c)
{
    ZRK_SearchRule* rule = nullptr;
    EXPECT_TRUE(ZRK_SearchRuleFactory::CreateRule(c.kind, &rule)) << c.kind;
    rule->SetOperator(c.op);
    rule->SetValue(c.value.c_str());
    rule->SetValue2(c.value2.c_str());
    rule->SetNumber1(c.number1);
    rule->SetNumber2(c.number2);
    rule->SetUnits(c.units);
    // The marker must not reach SetFlags, or it would switch on every flag. Skipping the call
    // leaves what the kind sets for itself: a path component, for one, ignores case without being
    // told to.
    if (c.flags != 0xFFFFFFFF) rule->SetFlags(c.flags);
    return {rule, [](ZRK_SearchRule* r) { ZRK_Object::DestroyObject(r); }};
}

// 0 cannot be the marker, because it is a real value that clears every flag.
constexpr uint32_t KEEP = 0xFFFFFFFF; // keep the kind's default flags
// Given in a row, this replaces the kind's default flags and is not added to them.
constexpr uint32_t IC = ZRK_RULE_FLAG_IGNORE_CASE;

} // namespace

TEST_F(RuleTree, EveryKindAndOperatorOnRealFiles)
{
    // Path and directory rules compare absolute directories, so their values are put together from
    // the place of this run's tree.
    const std::string& d = *dir;
    // Files the suite has just written carry this day, while old.txt and hour.txt lie before it.
    const std::string today = DateText(time(nullptr), true, true);
    char owner[ZRK_NAME_SIZE];
    // The files belong to the user running the test, so the expected owner is looked up and not
    // written into the table.
    WPQ_GetOwnerName(getuid(), owner, sizeof owner);
    // In a row come kind, operator, two texts, two numbers, units, flags and the expected files.
    // Range limits may come in either order: 2000 and 1000 take 1488 bytes. Times of day are the
    // exception, where 22:00 to 11:00 runs over midnight and takes 10:00 but not 14:30. A
    // directory matches by whole components, so "/su" does not cover "/sub". For the binary kind
    // the second number is an offset: 2 finds 90 00. A negative content rule still gives 0 for the
    // pipe and the link, whose content is not searched.
    const std::vector<KindCase> cases = {
        // names
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_EQ, "report.TXT", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_WILDCARD, "*.txt", "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"big.txt", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_WILDCARD, "*.txt", "", 0, 0, 0, IC, {{"report.TXT", 1}}},
        {ZRK_RULE_FILE_NAME,
         ZRK_RULE_OP_WILDCARD,
         "*.md;ph?to.*",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 1}, {"photo.jpg", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_WILDCARD, "(*)", "", 0, 0, 0, KEEP, {{"report.TXT", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_REGEX, "^rep.*T$", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_BW, "rep", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NB, "rep", "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"prog.bin", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_CS, "port", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NC, "port", "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"big.txt", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_EW, ".TXT", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NS, ".TXT", "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"big.txt", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_LT, "b", "", 0, 0, 0, KEEP, {{".hidden", 1}, {"big.txt", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_IN, "c", "a", 0, 0, 0, KEEP, {{"big.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NI, "a", "c", 0, 0, 0, KEEP, {{"big.txt", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NE, "REPORT.txt", "", 0, 0, 0, IC, {{"report.TXT", 0}, {"big.txt", 1}}},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_NOTEMPTY, "", "", 0, 0, 0, KEEP, {{"report.TXT", 1}}},
        {ZRK_RULE_FILE_PATH,
         ZRK_RULE_OP_EQ,
         d + "/sub/deep",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_FULL_NAME,
         ZRK_RULE_OP_EW,
         "/sub/deep/notes.md",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_DIR_NAME, ZRK_RULE_OP_EQ, "deep", "", 0, 0, 0, KEEP, {{"sub/deep/notes.md", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_BASE_NAME, ZRK_RULE_OP_EQ, "sparse", "", 0, 0, 0, KEEP, {{"sparse.img", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_BASE_NAME, ZRK_RULE_OP_EQ, ".hidden", "", 0, 0, 0, KEEP, {{".hidden", 1}}},
        {ZRK_RULE_DIRECTORY,
         ZRK_RULE_OP_BW,
         d + "/sub",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_DIRECTORY, ZRK_RULE_OP_BW, d + "/su", "", 0, 0, 0, KEEP, {{"sub/deep/notes.md", 0}}},
        {ZRK_RULE_DIRECTORY,
         ZRK_RULE_OP_NB,
         d + "/sub/",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_DIRECTORY, ZRK_RULE_OP_EQ, d, "", 0, 0, 0, KEEP, {{"sub/deep/notes.md", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_PATH_COMPONENT,
         ZRK_RULE_OP_EQ,
         "DEEP",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_PATH_COMPONENT,
         ZRK_RULE_OP_NE,
         "DEEP",
         "",
         0,
         0,
         0,
         KEEP,
         {{"sub/deep/notes.md", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_EXTENSION,
         ZRK_RULE_OP_EQ,
         "txt GZ",
         "",
         0,
         0,
         0,
         KEEP,
         {{"report.TXT", 1}, {"big.txt", 1}, {"sparse.img", 0}}},
        {ZRK_RULE_EXTENSION, ZRK_RULE_OP_NE, "*.txt", "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"sparse.img", 1}}},
        {ZRK_RULE_EXTENSION, ZRK_RULE_OP_EQ, "", "", 0, 0, 0, KEEP, {{".hidden", 1}, {"link", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_NAME_LENGTH, ZRK_RULE_OP_GT, "", "", 9, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        // sizes
        {ZRK_RULE_SIZE, ZRK_RULE_OP_GT, "", "", 1, 0, ZRK_RULE_UNIT_KB, KEEP, {{"report.TXT", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_SIZE, ZRK_RULE_OP_IN, "", "", 2000, 1000, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_SIZE, ZRK_RULE_OP_EQ, "", "", 0, 0, 0, KEEP, {{".hidden", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_SIZE, ZRK_RULE_OP_EMPTY, "", "", 0, 0, 0, KEEP, {{".hidden", 1}, {"prog.bin", 0}}},
        {ZRK_RULE_SIZE, ZRK_RULE_OP_GE, "", "", 3, 0, ZRK_RULE_UNIT_MB, KEEP, {{"sparse.img", 1}, {"big.txt", 0}}},
        {ZRK_RULE_SIZE,
         ZRK_RULE_OP_GE,
         "",
         "",
         3,
         0,
         ZRK_RULE_UNIT_MB,
         ZRK_RULE_FLAG_SIZE_ON_DISK,
         {{"sparse.img", 0}}},
        // attributes (the platform's table)
        {ZRK_RULE_ATTRIBUTES, ZRK_RULE_OP_CS, "", "", ZRK_ATTR_HIDDEN, 0, 0, KEEP, {{".hidden", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ATTRIBUTES,
         ZRK_RULE_OP_CS,
         "",
         "",
         ZRK_ATTR_READONLY,
         0,
         0,
         KEEP,
         {{"readonly.dat", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ATTRIBUTES, ZRK_RULE_OP_CS, "", "", ZRK_ATTR_REPARSE, 0, 0, KEEP, {{"link", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ATTRIBUTES,
         ZRK_RULE_OP_CS,
         "",
         "",
         ZRK_ATTR_SYSTEM,
         0,
         0,
         KEEP,
         {{"pipe", 1}, {"link", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ATTRIBUTES,
         ZRK_RULE_OP_CS,
         "",
         "",
         ZRK_ATTR_SPARSE,
         0,
         0,
         KEEP,
         {{"sparse.img", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ATTRIBUTES,
         ZRK_RULE_OP_NC,
         "",
         "",
         ZRK_ATTR_HIDDEN | ZRK_ATTR_SYSTEM,
         0,
         0,
         KEEP,
         {{".hidden", 0}, {"pipe", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_ATTRIBUTES,
         ZRK_RULE_OP_EQ,
         "",
         "",
         ZRK_ATTR_HIDDEN | ZRK_ATTR_ARCHIVE,
         0,
         0,
         KEEP,
         {{".hidden", 1}, {"report.TXT", 0}}},
        // ages (local calendar days)
        {ZRK_RULE_MODIFICATION_AGE,
         ZRK_RULE_OP_GT,
         "",
         "",
         365,
         0,
         ZRK_RULE_UNIT_DAYS,
         KEEP,
         {{"old.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_GT, "", "", 1, 0, ZRK_RULE_UNIT_YEARS, KEEP, {{"old.txt", 1}}},
        {ZRK_RULE_MODIFICATION_AGE,
         ZRK_RULE_OP_LE,
         "",
         "",
         7,
         0,
         ZRK_RULE_UNIT_DAYS,
         KEEP,
         {{"report.TXT", 1}, {"hour.txt", 1}, {"old.txt", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_EQ, "", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"hour.txt", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_EQ, "", "", 3, 0, 0, KEEP, {{"hour.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_IN, "", "", 4, 2, 0, KEEP, {{"hour.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_NI, "", "", 2, 4, 0, KEEP, {{"hour.txt", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_LT, "", "", 3, 0, 0, KEEP, {{"hour.txt", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_GE, "", "", 3, 0, 0, KEEP, {{"hour.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_TODAY, "", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"hour.txt", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_YEAR, "", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"old.txt", 0}}},
        {ZRK_RULE_MODIFICATION_AGE, ZRK_RULE_OP_FUTURE, "", "", 0, 0, 0, KEEP, {{"future.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_ACCESS_AGE, ZRK_RULE_OP_GT, "", "", 365, 0, 0, KEEP, {{"old.txt", 1}, {"hour.txt", 0}}},
        {ZRK_RULE_CREATION_AGE, ZRK_RULE_OP_EQ, "", "", 0, 0, 0, KEEP, {{"report.TXT", 1}}},
        // dates
        {ZRK_RULE_MODIFICATION_DATE,
         ZRK_RULE_OP_EQ,
         DateText(oldTime, true, true),
         "",
         0,
         0,
         0,
         KEEP,
         {{"old.txt", 1}, {"hour.txt", 0}}},
        {ZRK_RULE_MODIFICATION_DATE,
         ZRK_RULE_OP_EQ,
         DateText(oldTime, true, false),
         "",
         0,
         0,
         0,
         KEEP,
         {{"old.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_DATE,
         ZRK_RULE_OP_EQ,
         DateText(oldTime, false, false),
         "",
         0,
         0,
         0,
         KEEP,
         {{"old.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_LT, today, "", 0, 0, 0, KEEP, {{"old.txt", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_GE, today, "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"old.txt", 0}}},
        {ZRK_RULE_MODIFICATION_DATE,
         ZRK_RULE_OP_IN,
         DateText(oldTime, true, true),
         today,
         0,
         0,
         0,
         KEEP,
         {{"hour.txt", 1}, {"future.txt", 0}}},
        {ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_NE, today, "", 0, 0, 0, KEEP, {{"report.TXT", 0}, {"old.txt", 1}}},
        // time of day
        {ZRK_RULE_MODIFICATION_HOUR,
         ZRK_RULE_OP_IN,
         "14:00:00",
         "14:59:59",
         0,
         0,
         0,
         KEEP,
         {{"hour.txt", 1}, {"old.txt", 0}}},
        {ZRK_RULE_MODIFICATION_HOUR, ZRK_RULE_OP_EQ, "14:30:00", "", 0, 0, 0, KEEP, {{"hour.txt", 1}}},
        {ZRK_RULE_MODIFICATION_HOUR,
         ZRK_RULE_OP_NI,
         "14:00",
         "15:00",
         0,
         0,
         0,
         KEEP,
         {{"hour.txt", 0}, {"old.txt", 1}}},
        {ZRK_RULE_MODIFICATION_HOUR,
         ZRK_RULE_OP_IN,
         "22:00:00",
         "11:00:00",
         0,
         0,
         0,
         KEEP,
         {{"old.txt", 1}, {"hour.txt", 0}}},
        // content
        {ZRK_RULE_BINARY, ZRK_RULE_OP_EQ, "4D5A", "", 0, 0, 0, KEEP, {{"prog.bin", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_EQ, "90 00", "", 0, 2, 0, KEEP, {{"prog.bin", 1}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_CS, "cafe", "", 0, 0, 0, KEEP, {{"prog.bin", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_NC, "CAFE", "", 0, 0, 0, KEEP, {{"prog.bin", 0}, {"report.TXT", 1}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_EW, "CAFE", "", 0, 0, 0, KEEP, {{"prog.bin", 1}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_NB, "5A", "", 0, 0, 0, KEEP, {{"prog.bin", 1}}},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_NC, "CAFE", "", 0, 0, 0, KEEP, {{"pipe", 0}, {"link", 0}}},
        {ZRK_RULE_TEXT,
         ZRK_RULE_OP_CS,
         "needle",
         "",
         0,
         0,
         0,
         KEEP,
         {{"report.TXT", 1}, {"big.txt", 1}, {"prog.bin", 0}, {"pipe", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_CS, "WORLD", "", 0, 0, 0, KEEP, {{"report.TXT", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_CS, "WORLD", "", 0, 0, 0, IC, {{"report.TXT", 1}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_NC, "needle", "", 0, 0, 0, KEEP, {{"prog.bin", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_BW, "hello", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_EW, "needle", "", 0, 0, 0, KEEP, {{"report.TXT", 1}, {"big.txt", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_EQ, "notes", "", 0, 0, 0, KEEP, {{"sub/deep/notes.md", 1}, {"old.txt", 0}}},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_EMPTY, "", "", 0, 0, 0, KEEP, {{".hidden", 1}, {"old.txt", 0}}},
        // owner and image tags
        {ZRK_RULE_OWNER, ZRK_RULE_OP_EQ, owner, "", 0, 0, 0, KEEP, {{"report.TXT", 1}}},
        {ZRK_RULE_OWNER, ZRK_RULE_OP_NE, owner, "", 0, 0, 0, KEEP, {{"report.TXT", 0}}},
        {ZRK_RULE_EXIF_TAG, ZRK_RULE_OP_EQ, "VandraCam", "Model", 0, 0, 0, KEEP, {{"photo.jpg", 1}, {"report.TXT", 0}}},
        {ZRK_RULE_EXIF_TAG, ZRK_RULE_OP_CS, "vandra", "Model", 0, 0, 0, IC, {{"photo.jpg", 1}}},
        {ZRK_RULE_EXIF_TAG, ZRK_RULE_OP_EMPTY, "", "Artist", 0, 0, 0, KEEP, {{"photo.jpg", 1}, {"report.TXT", 0}}},
    };
    // Each row goes through the same steps: make the rule, describe it, initialise it, then run it
    // on each file listed. One initialised rule serves several files in turn.
    for (const KindCase& c : cases) {
        auto rule = MakeRule(c);
        char description[ZRK_PATH_SIZE];
        // Built before Init, so a rule that Init refuses can still be named in the message.
        rule->BuildDescription(description, sizeof description);
        ASSERT_TRUE(rule->Init(nullptr, nullptr, nullptr)) << description;
        for (const auto& [name, expected] : c.expect) {
            tagZRK_SEARCH_RESULT result;
            uint32_t err = 1;
            // The return value says whether the rule could be evaluated and result.matched what it
            // found. Keeping them apart stops a failure from passing as an expected "no match".
            ASSERT_TRUE(rule->DoProcess(&File(name), nullptr, 0, &result, &err))
                << description << " on " << name << ": " << ZRK_GetErrorDescr(err);
            EXPECT_EQ(static_cast<int>(result.matched), expected) << description << " on " << name;
        }
    }
}

TEST_F(RuleTree, CategoryComesFromTheView)
{
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_CATEGORY, &rule));
    rule->SetValue("Documents");
    ASSERT_TRUE(rule->Init(nullptr, nullptr, nullptr));
    // A copy of the view, because the one in the shared tree must not gain a category that other
    // tests would then see.
    WPQ_FileView view = File("report.TXT");
    WPQ_MatchState state;
    // A view without a category matches no category rule. The second call uses the same rule and
    // state, so the changed answer comes from the view alone.
    EXPECT_EQ(rule->Match(view, state), 0);
    view.category = "Documents";
    EXPECT_EQ(rule->Match(view, state), 1);
    rule->Destroy();
}

TEST_F(RuleTree, ListsCombineWithAndOrNestingAndNegation)
{
    // (name *.txt OR size 0) AND NOT (hidden) ... built as the editors build it.
    ZRK_SearchRuleList top;
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRule* rule = nullptr;
    ZRK_SearchRule* nested = nullptr;
    // The list keeps the new rule and hands out a pointer for setting it up. The test destroys
    // none of these rules; they go with the top list.
    ASSERT_TRUE(top.AddRule(&factory, ZRK_RULE_NESTED, &nested, 0xFFFFFFFF, 0xFFFFFFFF));
    auto* anyOf = static_cast<ZRK_SearchRuleList*>(nested);
    // Logic 0 means that one matching rule is enough; a list left alone requires all of them,
    // which is why the top list reports AND below.
    anyOf->SetRuleLogic(0);
    ASSERT_TRUE(anyOf->AddRule(&factory, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_WILDCARD);
    rule->SetValue("*.txt");
    ASSERT_TRUE(anyOf->AddRule(&factory, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_EMPTY);
    ASSERT_TRUE(top.AddRule(&factory, ZRK_RULE_NESTED, &nested, 0xFFFFFFFF, 0xFFFFFFFF));
    auto* none = static_cast<ZRK_SearchRuleList*>(nested);
    // The negation applies to each rule in the list, not to their joint result. With AND this
    // means not hidden and also no needle. big.txt is not hidden but holds the needle, so it is
    // refused; negating "hidden and needle" as a whole would have admitted it.
    none->SetNegative(1);
    ASSERT_TRUE(none->AddRule(&factory, ZRK_RULE_ATTRIBUTES, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    static_cast<ZRK_SearchRuleAttr*>(rule)->SetAttributes(ZRK_ATTR_HIDDEN);
    ASSERT_TRUE(none->AddRule(&factory, ZRK_RULE_TEXT, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_CS);
    rule->SetValue("needle");
    // One call on the top list prepares the nested lists and their rules as well. It comes after
    // the last change to them.
    ASSERT_TRUE(top.Init(nullptr, nullptr, nullptr));
    EXPECT_STREQ(top.GetRuleLogicDescr(), "AND");

    const std::pair<const char*, int> expect[] = {
        {"old.txt", 1},   // *.txt, not hidden, no needle
        {"big.txt", 0},   // *.txt but holds the needle
        {".hidden", 0},   // empty but hidden
        {"prog.bin", 0},  // neither *.txt nor empty
        {"report.TXT", 0} // case-sensitive wildcard
    };
    for (const auto& [name, expected] : expect) {
        // The value 99 is there to be overwritten: finding 0 afterwards proves that Evaluate
        // reported success and did not just leave the variable alone.
        uint32_t err = 99;
        EXPECT_EQ(top.Evaluate(&File(name), nullptr, 0, &err), expected) << name;
        EXPECT_EQ(err, 0u) << name;
    }
    // A scanner learns here what it has to collect for a file. The flags come from rules inside
    // the nested lists: the name from the wildcard, the size from the size rule and the content
    // from the text rule.
    uint32_t flags = 0;
    top.GetFileInfoFlags(&flags);
    EXPECT_EQ(flags & (WPQ_FILE_INFO_NAME | WPQ_FILE_INFO_SIZE | WPQ_FILE_INFO_CONTENT),
              WPQ_FILE_INFO_NAME | WPQ_FILE_INFO_SIZE | WPQ_FILE_INFO_CONTENT);

    // "Unknown files": a negative AND list of the categories admits what none admits.
    ZRK_SearchRuleList unknown;
    unknown.SetNegative(1);
    unknown.SetMatchRequired(1);
    ZRK_SearchRule* copy = nullptr;
    ASSERT_TRUE(unknown.AddRule(nullptr, ZRK_RULE_NESTED, &copy, 0xFFFFFFFF, 0xFFFFFFFF));
    // The nested list takes on the rules of anyOf, so "*.txt or empty" plays the part of a known
    // category.
    ASSERT_TRUE(static_cast<ZRK_SearchRuleList*>(copy)->SetContent(anyOf));
    ASSERT_TRUE(unknown.Init(nullptr, nullptr, nullptr));
    // prog.bin is neither *.txt nor empty, so the inner list says no and the negation admits it.
    // old.txt fits *.txt and is turned away. A caller not interested in the error may pass null.
    EXPECT_EQ(unknown.Evaluate(&File("prog.bin"), nullptr, 0, nullptr), 1);
    EXPECT_EQ(unknown.Evaluate(&File("old.txt"), nullptr, 0, nullptr), 0);

    // Both flags of a list name one choice.
    unknown.SetMatchRequired(0);
    EXPECT_EQ(unknown.GetRuleLogic(), 0u);
    // Logic and match required are two views of one setting: switching match required off made the
    // logic 0, and a logic of 2 switches it on again and reads as AND.
    unknown.SetRuleLogic(2);
    EXPECT_EQ(unknown.GetMatchRequired(), 1);
    EXPECT_STREQ(unknown.GetRuleLogicDescr(), "AND");

    // A list on directories alone lets a scanner decide once per directory.
    ZRK_SearchRuleList byDirectory;
    ASSERT_TRUE(byDirectory.AddRule(nullptr, ZRK_RULE_FILE_PATH, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(byDirectory.AddRule(nullptr, ZRK_RULE_DIRECTORY, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(byDirectory.IsForDirsOnly(), 1);
    // One rule that looks at the file itself is enough to end this: files of the same directory
    // can then get different answers.
    ASSERT_TRUE(byDirectory.AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(byDirectory.IsForDirsOnly(), 0);

    // An empty list admits every file.
    ZRK_SearchRuleList empty;
    // An empty list needs Init like any other. The pipe is a good candidate here, since no rule is
    // there to look at it.
    ASSERT_TRUE(empty.Init(nullptr, nullptr, nullptr));
    EXPECT_EQ(empty.Evaluate(&File("pipe"), nullptr, 0, nullptr), 1);
}

// A rule that cannot read the content knows neither that the text is there nor that it is missing.
// Both operators must therefore end in no match plus an error code, once for a file that is gone
// and once for one that may not be opened.
TEST_F(RuleTree, UnreadableContentIsAnErrorNeverAMatch)
{
    ruletest::WriteFile(*dir + "/gone.txt", "needle");
    // The record is made while the file exists and the file is deleted afterwards. The view still
    // describes it, and the failure comes when the content is opened.
    FileRecord gone(*dir + "/gone.txt");
    unlink((*dir + "/gone.txt").c_str());
    // "Does not contain" is the harder of the two, as a failed read looks much like a text that
    // was not found.
    for (uint32_t op : {ZRK_RULE_OP_CS, ZRK_RULE_OP_NC}) {
        ZRK_SearchRuleList list;
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_TEXT, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
        rule->SetOperator(op);
        rule->SetValue("needle");
        list.SetNegative(1); // a negation must not turn the failure into a match
        ASSERT_TRUE(list.Init(nullptr, nullptr, nullptr));
        uint32_t err = 0;
        EXPECT_EQ(list.Evaluate(&*gone, nullptr, 0, &err), 0);
        // The result alone looks like an ordinary "no match"; a caller can tell the difference
        // only by this code.
        EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
    }
    // Without privileges an unreadable file is reported the same way: the
    // check runs in a child that has dropped to nobody.
    std::string secret = *dir + "/secret.txt";
    ruletest::WriteFile(secret, "needle");
    chmod(secret.c_str(), 0600);
    // Made with the privileges still in place, so the child fails on the content and not on
    // gathering the file's details.
    FileRecord hidden(secret);
    ZRK_SearchRuleList list;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_TEXT, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_CS);
    rule->SetValue("needle");
    ASSERT_TRUE(list.Init(nullptr, nullptr, nullptr));
    uint32_t err = 0;
    // The match in the parent shows that rule and file fit together, so a different result in the
    // child can come only from its lost privileges. It also requires the test to start with enough
    // of them.
    ASSERT_EQ(list.Evaluate(&*hidden, nullptr, 0, &err), 1) << "readable with privileges";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The groups have to go before the user id, because a process that has given up its user
        // privileges may no longer change its groups. Exit code 2 stands for a failure to drop
        // them and makes the test fail as well.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        uint32_t childErr = 0;
        int matched = list.Evaluate(&*hidden, nullptr, 0, &childErr);
        // A failed expectation in the child would not reach the parent's results, so the exit code
        // carries the answer: 0 as expected, 1 otherwise. _exit skips the exit handlers and
        // buffered output that the child inherited from the parent.
        _exit(matched == 0 && childErr == static_cast<uint32_t>(EACCES) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that ended by exiting, so a child killed by a
    // signal is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "as nobody the file must be an error (EACCES), not a match";
}

TEST(SearchRuleVocabulary, OperatorTexts)
{
    // Operator 22 reads "Not Empty" but does not count as negated, so negation cannot be told from
    // the text. The numbers 23 and 1000 have no operator and give empty texts, not null.
    struct Case {
        uint32_t op;
        const char* text;
        const char* keyword;
        int negated;
    } cases[] = {
        {0, "Equals", "EQ", 0},
        {6, "Not In Range", "NI", 1},
        {7, "Not Equal", "NE", 1},
        {13, "Not End With", "NS", 1},
        {14, "Today", "TODAY", 0},
        {19, "RegEx", "REGEX", 0},
        {22, "Not Empty", "NOTEMPTY", 0},
        {23, "", "", 0},
        {1000, "", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ZRK_SearchRule::GetOpDescriptor(c.op), c.text) << c.op;
        EXPECT_STREQ(ZRK_SearchRule::GetOpDescriptorEx(c.op), c.keyword) << c.op;
        EXPECT_EQ(ZRK_SearchRule::IsNotOperator(c.op), c.negated) << c.op;
        // An empty keyword belongs to no operator, so the way back from keyword to number is
        // tested for real ones only.
        if (c.keyword[0]) {
            EXPECT_EQ(ZRK_SearchRule::GetOpByKeyword(c.keyword), c.op);
        }
    }
}

TEST(SearchRuleValidity, BadParametersAreRefusedWithAReason)
{
    // Each row has one fault and the word its message must contain. Among them are an unclosed
    // pattern, operators that do not suit the kind, 30 February, hour 25, an odd number of
    // hexadecimal digits, an empty search text, an unknown image tag and nine extensions in one
    // rule. For the date range the first limit is good, so the second must be checked too.
    struct Case {
        uint32_t kind;
        uint32_t op;
        const char* value;
        const char* value2;
        const char* reason; // part of the message
    } cases[] = {
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_REGEX, "([a-z", "", "pattern"},
        {ZRK_RULE_FILE_NAME, ZRK_RULE_OP_TODAY, "x", "", "operator"},
        {ZRK_RULE_FILE_NAME, 23, "x", "", "operator"},
        {ZRK_RULE_SIZE, ZRK_RULE_OP_CS, "", "", "operator"},
        {ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_EQ, "2019/02/30", "", "date"},
        {ZRK_RULE_MODIFICATION_DATE, ZRK_RULE_OP_IN, "2019/02/01", "soon", "date"},
        {ZRK_RULE_MODIFICATION_HOUR, ZRK_RULE_OP_EQ, "25:00:00", "", "time"},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_CS, "4D5", "", "hexadecimal"},
        {ZRK_RULE_BINARY, ZRK_RULE_OP_CS, "zz", "", "hexadecimal"},
        {ZRK_RULE_TEXT, ZRK_RULE_OP_CS, "", "", "text"},
        {ZRK_RULE_ATTRIBUTES, ZRK_RULE_OP_CS, "", "", "attributes"},
        {ZRK_RULE_EXIF_TAG, ZRK_RULE_OP_EQ, "x", "NoSuchTag", "tag"},
        {ZRK_RULE_EXTENSION, ZRK_RULE_OP_EQ, "a b c d e f g h i", "", "extensions"},
    };
    for (const Case& c : cases) {
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(c.kind, &rule));
        rule->SetOperator(c.op);
        rule->SetValue(c.value);
        rule->SetValue2(c.value2);
        char reason[ZRK_NAME_SIZE];
        EXPECT_EQ(rule->IsValid(reason, sizeof reason), 0) << c.kind << " " << c.value;
        // Only a part of the message is compared, so its wording can change as long as it names
        // the cause.
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        // Init makes the same checks itself, so a caller that skips IsValid does not get a rule
        // running on bad parameters. The rule stays not ready afterwards.
        EXPECT_EQ(rule->Init(nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(rule->IsReady(), 0);
        uint32_t err = 0;
        // An empty view will do, because the rule has to refuse before it looks at any file. The
        // missing result is accepted for the same reason.
        WPQ_FileView view;
        EXPECT_EQ(rule->DoProcess(&view, nullptr, 0, nullptr, &err), 0) << "an uninitialised rule must not run";
        EXPECT_NE(err, 0u);
        rule->Destroy();
    }
    ZRK_SearchRule* rule = nullptr;
    EXPECT_EQ(ZRK_SearchRuleFactory::CreateRule(19, &rule), 0);
    EXPECT_EQ(ZRK_SearchRuleFactory::CreateRule(27, &rule), 0);
    // As many characters as the buffer has bytes, which leaves no room for the terminator. The
    // setter refuses and the earlier value stays, so a long text is not cut into a different one.
    std::string tooLong(ZRK_RULE_TEXT_SIZE, 'x');
    ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_FILE_NAME, &rule));
    rule->SetValue("kept");
    EXPECT_EQ(rule->SetValue(tooLong.c_str()), 0);
    EXPECT_STREQ(rule->GetValue(), "kept");
    EXPECT_EQ(rule->SetRuleName(std::string(64, 'n').c_str()), 0);
    rule->Destroy();
}

TEST(SearchRuleSetters, KindSettersNormaliseTheirTexts)
{
    ZRK_SearchRuleExt ext;
    // The setter drops a leading "*." or "." and raises the letters, so entries typed in different
    // ways compare alike. The inner dot of TAR.GZ is part of the extension and stays.
    EXPECT_TRUE(ext.SetExtData("jpeg *.Tar.gz .doc"));
    EXPECT_STREQ(ext.GetValue(), "JPEG TAR.GZ DOC");
    // Nine extensions are more than one rule takes, and the call reports this at once instead of
    // waiting for Init.
    EXPECT_FALSE(ext.SetExtData("a b c d e f g h i"));
    ZRK_SearchRuleUser user;
    // Only the ASCII letters are raised. The two bytes of the accented letter pass through
    // unchanged, since altering them one by one would break the UTF-8 character.
    EXPECT_TRUE(user.SetUserName("d\xc3\xa9v-ops_1"));
    EXPECT_STREQ(user.GetUserName(), "D\xc3\xa9V-OPS_1");
    EXPECT_TRUE(user.SetUserName(""));
    EXPECT_STREQ(user.GetUserName(), "");
    // Names of this kind are stored in capitals, in line with its default of ignoring case.
    ZRK_SearchRuleName component(ZRK_RULE_PATH_COMPONENT);
    component.SetName("Docs");
    EXPECT_STREQ(component.GetValue(), "DOCS");
    // SetName looks at the operator, so the operator must be set first. A pattern is stored as
    // typed, because raising its letters can change its meaning: \d is a digit and \D is anything
    // else.
    component.SetOperator(ZRK_RULE_OP_REGEX);
    component.SetName("^Do");
    EXPECT_STREQ(component.GetValue(), "^Do");
}

// A full id is the root's "R" followed by the id at each level, so a rule deep in nested lists can
// be named by one text and found again from the top.
TEST(SearchRuleIds, FullIdsFindNestedRules)
{
    ZRK_SearchRuleList top;
    ZRK_SearchRule* a = nullptr;
    ZRK_SearchRule* nested = nullptr;
    ZRK_SearchRule* b = nullptr;
    ASSERT_TRUE(top.AddRule(nullptr, ZRK_RULE_FILE_NAME, &a, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(top.AddRule(nullptr, ZRK_RULE_NESTED, &nested, 0xFFFFFFFF, 0xFFFFFFFF));
    // The id 12 is given by the caller although the nested list has no other rule, so ids need not
    // be consecutive.
    ASSERT_TRUE(static_cast<ZRK_SearchRuleList*>(nested)->AddRule(nullptr, ZRK_RULE_SIZE, &b, 0xFFFFFFFF, 12));
    char id[ZRK_NAME_SIZE];
    uint32_t length = 0;
    ASSERT_TRUE(b->BuildFullId(id, sizeof id, &length));
    // The nested list was added second and got id 2, which together with the given 12 makes
    // "R.2.12". The length of 6 leaves out the terminator.
    EXPECT_STREQ(id, "R.2.12");
    EXPECT_EQ(length, 6u);
    ZRK_SearchRule* found = nullptr;
    ASSERT_TRUE(top.GetRuleById(id, 0, &found));
    EXPECT_EQ(found, b);
    // The root alone stands for the list on which the search starts.
    ASSERT_TRUE(top.GetRuleById("R", 0, &found));
    EXPECT_EQ(found, &top);
    // Refused are ids that no rule has, steps below a rule that is not a list, a wrong root, an
    // empty level, trailing letters and a number above 32 bits, which must not wrap round to a
    // valid id.
    for (const char* bad : {"R.9", "R.2.12.1", "R.1.1", "X", "R.", "R.2x", "R.99999999999"})
        EXPECT_EQ(top.GetRuleById(bad, 0, &found), 0) << bad;

    // Ids are item ids, not positions; the first of equal ids wins; an
    // inserted rule takes the place asked for with a fresh id.
    ZRK_SearchRuleList list;
    ZRK_SearchRule* r1 = nullptr;
    ZRK_SearchRule* r3 = nullptr;
    ZRK_SearchRule* r3b = nullptr;
    ZRK_SearchRule* front = nullptr;
    list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &r1, 0xFFFFFFFF, 1);
    list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &r3, 0xFFFFFFFF, 3);
    list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &r3b, 0xFFFFFFFF, 3);
    ASSERT_TRUE(list.GetRule(3, &found));
    EXPECT_EQ(found, r3);
    // Inserted at the front, the rule gets id 4, which none of the others has, and they keep
    // theirs. Afterwards id 4 is at position 0, so an id says nothing about the place.
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_SIZE, &front, 0, 0xFFFFFFFF));
    EXPECT_EQ(front->GetRuleId(), 4u);
    EXPECT_EQ(list.GetRulePos(4), 0u);
    // The list has four rules, so position 9 does not exist and the call is refused; the rule is
    // not put at the end instead.
    EXPECT_EQ(list.AddRule(nullptr, ZRK_RULE_SIZE, &found, 9, 0xFFFFFFFF), 0);
    // Deleting follows the same order as finding: the first rule with id 3 goes and the second one
    // answers to the id from then on. r3 must not be used after this.
    EXPECT_TRUE(list.DeleteRule(3));
    ASSERT_TRUE(list.GetRule(3, &found));
    EXPECT_EQ(found, r3b);
    EXPECT_EQ(list.DeleteRule(77), 0);
}

TEST_F(RuleTree, SharedListEvaluatesOnManyThreadsConcurrency)
{
    ZRK_SearchRuleList list;
    ZRK_SearchRule* rule = nullptr;
    // With OR, a file is admitted by the first rule that fits, so the three rules below are
    // reached to a different depth by the three files.
    list.SetRuleLogic(0);
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_REGEX);
    rule->SetValue("^(report|big)\\.");
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_MODIFICATION_HOUR, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_IN);
    rule->SetValue("14:00:00");
    rule->SetValue2("14:59:59");
    // No file has this owner, so the rule adds no match. It is there to be evaluated: old.txt fits
    // neither the name nor the hour and has to go through all three rules.
    ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_OWNER, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    rule->SetOperator(ZRK_RULE_OP_EQ);
    rule->SetValue("no-such-owner");
    // Init runs once, before the first thread starts. From there on the threads only evaluate, so
    // they can share the list without a lock.
    ASSERT_TRUE(list.Init(nullptr, nullptr, nullptr));
    std::vector<std::thread> threads;
    // Each thread writes to its own element and the vector does not change its size, so the
    // counters need no lock. The index is captured by value because the loop goes on changing it.
    std::vector<int> counts(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each round adds 2: report.TXT fits the pattern, hour.txt with 14:30 fits the range,
            // and old.txt with 10:00 adds 0. Over 2000 rounds this gives the 4000 expected of each
            // thread, so a single wrong answer shows up unless another one offsets it.
            for (int i = 0; i < 2000; ++i)
                counts[t] += list.Evaluate(&File("report.TXT"), nullptr, 0, nullptr) +
                             list.Evaluate(&File("hour.txt"), nullptr, 0, nullptr) +
                             list.Evaluate(&File("old.txt"), nullptr, 0, nullptr);
        });
    // The counters may be read only after the threads have ended, and the threads use the list and
    // the counters by reference, so neither may go away earlier.
    for (auto& t : threads)
        t.join();
    for (int c : counts)
        EXPECT_EQ(c, 4000);
}
