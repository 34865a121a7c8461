// Every report format written by the reporter from a real report with hostile
// names, read back by the format's own readers (Python's html.parser, xml,
// csv and zipfile; pdftotext), and the failure paths of the writers.
#include "WPQ_SqlTestKit.h"
#include "ZrkTestSupport.h"
#include "writers/WPQ_ReportExport.h"
#include "writers/ZRK_ClsReporter.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

using namespace WPQ_ReportTestKit;

namespace
{
// Each name strains a different kind of escaping: markup, a spreadsheet formula, quotes with a
// comma, raw control bytes, invalid UTF-8 (0xC3 must be followed by a continuation byte, and '('
// is none), valid multi-byte text, and a plain name that merely looks like an escaped one. The
// first has a backslash in its closing tag because a file name cannot hold a slash.
const char* const kHostileNames[] = {"a&b <script>alert(1)<\\script>.txt",
                                     "=cmd|' -C calc'!A0",
                                     "quote\"d, comma's.csv",
                                     "new\nline\r.txt",
                                     "bad\xff\xfe utf8 \xc3(.bin",
                                     "\xe6\x97\xa5\xe6\x9c\xac.txt",
                                     "literal \\x0Aline\\x0D.txt"};

using zrktest::Python;

// Spells a name as a Python bytes literal in pure ASCII, so that invalid UTF-8, quotes and line
// breaks survive the shell command line: "a&" becomes b'\x61\x26'. Every byte is escaped, so
// nothing of the name is left for the shell to interpret inside the double quotes that Check puts
// around it.
std::string PyBytes(const std::string& raw)
{
    std::string out = "b'";
    char hex[8];
    // The bytes are taken as unsigned: a negative char would be widened by the call, and 0xff
    // would print as ffffffff instead of ff.
    for (unsigned char c : raw) {
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out + "'";
}

// Lists a folder without "." and "..", sorted because readdir promises no order and the tests
// compare whole vectors. A folder that cannot be opened gives an empty list, the same as an empty
// folder.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs one export to its end and returns -1 if it could not be started, else the final status. The
// callers expect 1 for a completed export and 0 for a failed one, so a refused start stays
// distinct from a failure during the run.
int RunExport(ZRK_ClsReport& report, uint32_t format, const std::string& path, int compress = 0,
              uint32_t filesPerClass = 1000000)
{
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    // The limits lie far above what the test reports hold, so nothing is cut from the output
    // unless a caller passes a smaller filesPerClass.
    reporter.SetExportLevels(1000000);
    reporter.SetFilesPerClass(filesPerClass);
    reporter.SetCompress(compress);
    if (!reporter.StartExport(&report, format, path.c_str())) return -1;
    // StartExport returns while the work goes on, so the status is polled every 5 ms. Any status
    // but running ends the loop, failure included. The reporter, the report and the path outlive
    // the wait.
    while (reporter.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(5000);
    return int(reporter.GetProcessStatus());
}

// The tree and the report are built once and shared by the tests of this suite, which must
// therefore leave the report unchanged. Tests that compare a folder's contents make their own
// subfolder of root, since they expect to find exactly the files of one export there.
class ReportFormats : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        root = new std::string(ScratchDir(("report-formats-" + std::to_string(getpid())).c_str()));
        std::string tree = *root + "/tree";
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        // This has to come before the loop, which writes into tree/sub and does not create it. The
        // report is filled only after the loop, so that it contains the hostile names the checker
        // is later told to find.
        MakeHostileTree(tree);
        for (const char* name : kHostileNames)
            WriteFile(tree + "/sub/" + name, "data");
        report = new ZRK_ClsReport();
        FillReportFromTree(*report, tree);
        // The title holds a spelled-out entity on purpose: "&amp;" is plain text here, and a
        // writer that took it for already escaped markup would change what the reader sees. The
        // host name combines a comma with the start of a formula, for the CSV formats.
        report->SetReportTitle("Hostile <b>&amp; \"report\"");
        report->SetHostName("host,=1+1");
        report->SetCommandName("cmd <script>");
        report->GetInputs()->AddItemToTail(0, tree.c_str(), 1u);
    }
    // Frees the two heap objects only; the reports written under root stay on disk.
    static void TearDownTestSuite()
    {
        delete report;
        delete root;
    }
    // Runs the checker of the kind on path.
    static std::string Check(const std::string& kind, const std::string& path)
    {
        // The command line is the script, the kind, the path, the expected file count and byte
        // total, then the names to look for. Single quotes keep a path with spaces in one piece,
        // but a path with an apostrophe would break the command.
        std::string cmd = std::string(Python()) + " '" WPQ_TEST_DATA_DIR "/check_report.py' " + kind + " '" + path +
                          "' " + std::to_string(report->GetTotalFiles()) + " " +
                          std::to_string(report->GetTotalSpace());
        // For a PDF, zipped or not, the checker gets the totals but no names to look for.
        if (kind != "pdf" && kind != "zip:pdf")
            for (const char* name : kHostileNames)
                cmd += " \"" + PyBytes(name) + "\"";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        // A line longer than the buffer comes in several pieces, which are simply joined. If popen
        // fails, the loop is skipped and the empty result cannot equal the "OK" the callers
        // expect.
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        if (p) pclose(p);
        // The checker's final line break is dropped so that the result can be compared with "OK"
        // directly.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // These are pointers so that the objects are made in SetUpTestSuite, not during static
    // initialisation before main.
    static std::string* root;
    static ZRK_ClsReport* report;
};
std::string* ReportFormats::root;
ZRK_ClsReport* ReportFormats::report;

TEST_F(ReportFormats, EveryFormatReadsBackWithItsReader)
{
    // Pairs each format number with the reader that checks it. Each kind stands here twice, under
    // two format numbers; IsSummaryFormat tells below whether a number lists files.
    struct Case {
        uint32_t format;
        const char* kind;
    } cases[] = {{0, "html"}, {11, "html"}, {5, "xml"},   {14, "xml"},  {2, "csv"},  {13, "csv"},
                 {6, "pdf"},  {10, "pdf"},  {15, "xlsx"}, {16, "xlsx"}, {1, "text"}, {12, "text"}};
    for (const Case& c : cases) {
        // A folder for each format lets the check below demand exactly one file, so a leftover of
        // any name fails the test.
        std::string dir = *root + "/out" + std::to_string(c.format);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        std::string path = dir + "/report." + WPQ_ReportWriter::GetFileExtension(c.format);
        ASSERT_EQ(RunExport(*report, c.format, path), 1) << c.format;
        EXPECT_EQ(FilesIn(dir),
                  std::vector<std::string>{"report." + std::string(WPQ_ReportWriter::GetFileExtension(c.format))})
            << "no temporary file stays";
        bool summary = WPQ_ReportWriter::IsSummaryFormat(c.format);
        // Plain text has no parser to read it back, so its contents are checked right here.
        if (std::string(c.kind) == "text") {
            FILE* f = fopen(path.c_str(), "rb");
            std::string text;
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            fclose(f);
            EXPECT_NE(text.find("Total Files       : " + std::to_string(report->GetTotalFiles())), std::string::npos);
            EXPECT_EQ(text.find('\r'), std::string::npos) << "no raw control bytes of names";
            // Both sides are booleans: a detailed report must contain the escaped name and a
            // summary must not. The name in kHostileNames that is literally spelled with \x0A
            // starts with "literal ", not "new", so it cannot be mistaken for the escaped one.
            EXPECT_EQ(text.find("new\\x0Aline\\x0D.txt") != std::string::npos, !summary);
            continue;
        }
        // A PDF summary needs no command of its own, because Check passes no names for that kind;
        // it goes on to the common check below.
        if (summary && std::string(c.kind) != "pdf") {
            // A summary lists no files: the checker gets no names to find.
            std::string cmd = std::string(Python()) + " '" WPQ_TEST_DATA_DIR "/check_report.py' " + c.kind + " '" +
                              path + "' " + std::to_string(report->GetTotalFiles()) + " " +
                              std::to_string(report->GetTotalSpace());
            // Here the checker's exit status decides, not its output: system returns 0 only if the
            // command ran and exited with 0.
            EXPECT_EQ(system((cmd + " >/dev/null").c_str()), 0) << c.format;
            continue;
        }
        EXPECT_EQ(Check(c.kind, path), "OK") << "format " << c.format;
    }
}

TEST_F(ReportFormats, CompressedExportHoldsOneCheckedEntry)
{
    for (uint32_t format : {0u, 6u, 15u}) {
        std::string dir = *root + "/zip" + std::to_string(format);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        std::string path = dir + "/report.zip";
        ASSERT_EQ(RunExport(*report, format, path, 1), 1);
        // The exact list also shows that the uncompressed report does not stay beside the archive.
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"report.zip"});
        // Format 0 maps to html, 6 to pdf and whatever else to xlsx, so a format added to the loop
        // needs its own branch here.
        std::string kind = std::string("zip:") + (format == 0 ? "html" : format == 6 ? "pdf" : "xlsx");
        EXPECT_EQ(Check(kind, path), "OK") << format;
    }
}

TEST_F(ReportFormats, FailedWriteIsReportedAndLeavesNoFile)
{
    // A folder that does not exist, and one the writer may not write to.
    EXPECT_EQ(RunExport(*report, 0, *root + "/missing/report.html"), 0);
    std::string locked = *root + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    std::string path = locked + "/report.csv";
    // As root every folder is writable: run the export as nobody through a
    // child that drops its rights first.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change its
        // group. Exit code 3 marks rights that could not be dropped, 4 an export that did not
        // start and 5 one that ended in a status other than failed; 0 is the expected failure.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // The reporter ends (and joins its thread) before the child exits.
        int code = [&] {
            ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
            reporter.SetFilesPerClass(10);
            if (!reporter.StartExport(report, 2, path.c_str())) return 4;
            while (reporter.GetProcessStatus() == ZRK_STATUS_RUNNING)
                usleep(5000);
            return reporter.GetProcessStatus() == ZRK_STATUS_FAILED ? 0 : 5;
        }();
        // _exit skips the exit handlers and the flushing of stdio buffers, which the child
        // inherited from the test runner and would otherwise write a second time.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(FilesIn(locked).empty());
    // The result is 0 and not -1: the unknown format is accepted at the start and shows up as the
    // status of the run.
    EXPECT_EQ(RunExport(*report, 7, *root + "/report.bad"), 0) << "an unknown format fails the run";
}

// Fills one class with 300000 files so that the export has plenty left to do when the stop arrives
// right after the start.
TEST_F(ReportFormats, StoppedExportLeavesNoFile)
{
    ZRK_ClsReport big;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(big.GetResultsModule()->AddClass("All", &cls));
    ASSERT_TRUE(cls->CreateFilePool(big.GetMemPool()));
    uint32_t dir = big.GetPathHash()->GetPathId("/data");
    for (uint32_t i = 0; i < 300000; ++i) {
        // The braces zero the fields that are not set below. The name lives for one turn of the
        // loop only, so e.fileName is valid just through the AddFileItem call.
        tagWPQ_FILE_EX e{};
        std::string name = "file" + std::to_string(i);
        e.fileName = name.c_str();
        e.dirId = dir;
        e.size = i;
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&e, nullptr));
    }
    // The class's count is set by hand to agree with the number of items put in its pool.
    cls->SetFileCount(300000);
    std::string dirPath = *root + "/stopped";
    ASSERT_EQ(mkdir(dirPath.c_str(), 0755), 0);
    ZRK_ClsReporter reporter(nullptr, nullptr, nullptr);
    reporter.SetFilesPerClass(1000000);
    ASSERT_TRUE(reporter.StartExport(&big, 0, (dirPath + "/big.html").c_str()));
    reporter.StopAll();
    EXPECT_NE(reporter.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    // How far the export got before the stop is a matter of timing, so two outcomes pass: no file,
    // or big.html under its final name.
    EXPECT_TRUE(FilesIn(dirPath).empty() || FilesIn(dirPath) == std::vector<std::string>{"big.html"})
        << "a stop before the end leaves no partial file";
    for (const std::string& name : FilesIn(dirPath))
        EXPECT_EQ(name.find(".tmp."), std::string::npos);
}

TEST_F(ReportFormats, FilesPerClassAndFilterLimitTheListedFiles)
{
    // After the report come the limit on levels, the files listed per class and the switch for
    // filtered files only. A level limit of 0 cuts nothing, while 1 keeps only rows of depth 1, as
    // the checks on top show.
    WPQ_ReportModel all(report, 0, 1000000, 0);
    WPQ_ReportModel two(report, 0, 2, 0);
    WPQ_ReportModel filtered(report, 0, 1000000, 1);
    WPQ_ReportModel top(report, 1, 0, 0);
    uint64_t listedTwo = 0, classes = 0;
    for (const WPQ_ReportRow& row : two.GetRows()) {
        uint32_t n = 0;
        // The comma expression counts the file and returns 1, which keeps the walk going to the
        // next file.
        two.ForEachFile(row, [&](const tagWPQ_FILE_EX*, const char*, const char*) { return ++n, 1; });
        EXPECT_LE(n, 2u);
        listedTwo += n;
        classes += row.cls ? 1 : 0;
    }
    // The model's own count must agree with the files the walk really delivers under the limit of
    // two per class.
    EXPECT_EQ(listedTwo, two.GetListedFiles());
    EXPECT_EQ(all.GetListedFiles(), report->GetTotalFiles());
    for (const WPQ_ReportRow& row : filtered.GetRows())
        filtered.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char*, const char*) {
            EXPECT_NE(e->filtered, 0u);
            return 1;
        });
    // Strictly less, so the shared report must hold at least one file that is not marked as
    // filtered.
    EXPECT_LT(filtered.GetTotalFiles(), all.GetTotalFiles());
    for (const WPQ_ReportRow& row : top.GetRows())
        EXPECT_EQ(row.depth, 1u);
}

TEST(ReportDatabase, ReporterSavesAndLoadsThroughTheDatabase)
{
    std::string scratch = ScratchDir("reporter-sql");
    auto db = WPQ_SqlTestKit::Connect(WPQ_SqlTestKit::kSqlite, scratch);
    ASSERT_NE(db, nullptr);
    std::string tree = scratch + "/tree";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    MakeHostileTree(tree);
    ZRK_ClsReport report;
    FillReportFromTree(report, tree);
    FillReportFields(report);

    ZRK_ClsReporter saver(nullptr, nullptr, nullptr);
    saver.SetExportLevels(1000000);
    saver.SetFilesPerClass(1000000);
    // A save has no report id to pass in; the id given by the database is read with GetReportId
    // once the run is over. Operation 16 saves and 8 loads.
    ASSERT_TRUE(saver.StartProcess(db.get(), &report, 0xFFFFFFFF, 16));
    while (saver.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(5000);
    ASSERT_EQ(saver.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED)) << db->GetLastError();
    uint32_t id = 0;
    // Looks the report up by its own fields, so the id is confirmed by the database and not only
    // by the reporter that saved it.
    ASSERT_TRUE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &id));
    EXPECT_EQ(id, saver.GetReportId());

    // An empty report and a second reporter make sure that what is compared below came out of the
    // database.
    ZRK_ClsReport loaded;
    ZRK_ClsReporter loader(nullptr, nullptr, nullptr);
    ASSERT_TRUE(loader.StartProcess(db.get(), &loaded, id, 8));
    while (loader.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(5000);
    ASSERT_EQ(loader.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_EQ(DumpReport(loaded), DumpReport(report));

    ZRK_ClsReporter bad(nullptr, nullptr, nullptr);
    // An unknown operation is refused at the start, whereas a missing report, tried next on the
    // same reporter, is only noticed during the run. By now loaded has been compared, so it may
    // serve as the target.
    EXPECT_FALSE(bad.StartProcess(db.get(), &loaded, id, 9)) << "unknown operation";
    ASSERT_TRUE(bad.StartProcess(db.get(), &loaded, id + 100, 8));
    while (bad.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(5000);
    EXPECT_EQ(bad.GetProcessStatus(), uint32_t(ZRK_STATUS_FAILED)) << "a missing report fails the load";
}
} // namespace

// A class lists the files its report's sorting mode puts first: the largest
// (disk space or file count descending, the default), or the smallest
// (ascending), whatever order the class holds them in; a file without a
// birth time (the Unix epoch a file system answers for none, or 0) shows no
// creation date.
TEST(ReportFiles, ListedFilesFollowTheSortingModeAndMissingTimesShowNoDate)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(report.GetResultsModule()->AddGroup("Group", &group));
    ASSERT_TRUE(group->AddClass("Class", &cls));
    ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
    const uint32_t dir = report.GetPathHash()->GetPathId("/data");
    // The order is neither ascending nor descending: taking the first two as held would give 5 and
    // 50, which no sorting mode expects.
    const uint64_t sizes[] = {5, 50, 20, 40, 10};
    for (uint64_t size : sizes) {
        const std::string name = "f" + std::to_string(size);
        tagWPQ_FILE_EX entry{};
        entry.fileName = name.c_str();
        entry.dirId = dir;
        entry.size = size;
        entry.fileDate.modificationTime = ZRK_UnixToAbsTime(1700000000);
        // The two largest files get the two forms of a missing birth time, the epoch for 50 and 0
        // for 40, because those are the ones that mode 0 lists first.
        entry.fileDate.creationTime = size == 50   ? ZRK_UnixToAbsTime(0)
                                      : size == 40 ? 0
                                                   : ZRK_UnixToAbsTime(1600000000);
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + size);
    }
    // Sets the mode on the shared report before building a new model, and returns the sizes listed
    // under a limit of two files. The mode stays set afterwards, which is why it is put back to 0
    // before the CSV export.
    auto listed = [&](uint32_t mode) {
        report.SetSortingMode(mode);
        WPQ_ReportModel model(&report, 0, 2, 0);
        std::vector<uint64_t> out;
        for (const WPQ_ReportRow& row : model.GetRows())
            model.ForEachFile(row, [&](const tagWPQ_FILE_EX* e, const char*, const char*) {
                out.push_back(e->size);
                return 1;
            });
        return out;
    };
    EXPECT_EQ(listed(0), (std::vector<uint64_t>{50, 40}));
    EXPECT_EQ(listed(1), (std::vector<uint64_t>{50, 40}));
    EXPECT_EQ(listed(2), (std::vector<uint64_t>{5, 10}));
    EXPECT_EQ(listed(3), (std::vector<uint64_t>{5, 10}));

    EXPECT_EQ(WPQ_ReportModel::FormatTime(0), "");
    EXPECT_EQ(WPQ_ReportModel::FormatTime(ZRK_UnixToAbsTime(0)), "");
    // Only the year is compared: the time lies in September 2020, so no time zone can move it into
    // another year.
    EXPECT_EQ(WPQ_ReportModel::FormatTime(ZRK_UnixToAbsTime(1600000000)).substr(0, 4), "2020");
    report.SetSortingMode(0);
    const std::string csv = ScratchDir("report-files") + "/files.csv";
    ASSERT_EQ(RunExport(report, 2, csv), int(ZRK_STATUS_COMPLETED));
    std::ifstream in(csv);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("1970-01-01"), std::string::npos) << text;
    // Record, Path, Name, Directory, Files, Bytes, Percent, Created, Modified, ...
    EXPECT_NE(text.find(",f50,/data,,50,"), std::string::npos) << text;
    // The match starts at the comma that ends the Path column, so the first cell is empty and the
    // cells count on from there: 1 is the name f50, 2 /data, 3 the empty file count, 4 the 50
    // bytes, 5 the percentage, 6 the creation and 7 the modification date.
    size_t row = text.find(",f50,/data,,50,");
    std::vector<std::string> cells;
    std::istringstream line(text.substr(row, text.find('\n', row) - row));
    for (std::string cell; std::getline(line, cell, ',');)
        cells.push_back(cell);
    ASSERT_GE(cells.size(), 8u) << text;
    EXPECT_EQ(cells[6], "") << "no creation date";
    EXPECT_EQ(cells[7].substr(0, 4), "2023") << "the modification date";
}

// Every level of a report (a category's classes, the groups inside a group)
// and its owners come in the report's sorting mode, whatever order the run
// left them in, and the text, HTML and CSV reports list them alike: by
// default the largest disk space first.
TEST(ReportRows, EveryLevelAndTheOwnersComeInTheSortingModesOrder)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    ZRK_ClsResultsGroup* executables = nullptr;
    ZRK_ClsResultsGroup* documents = nullptr;
    ASSERT_TRUE(module->AddGroup("Documents", &documents));
    ASSERT_TRUE(module->AddGroup("Executables", &executables));
    // Classes as a run left them: neither by space nor by count.
    struct Row {
        const char* name;
        uint32_t files;
        uint64_t space;
    };
    // Space and count rank these differently: ELF program has the most space but the fewest files,
    // and Shared library the most files. An order by the wrong key therefore cannot pass. The
    // group sums up to 950 files and 3746738000 bytes.
    const Row classes[] = {{"Shell script", 40, 138000},
                           {"ELF program", 3, 3360000000},
                           {"Pascal source", 7, 138000000},
                           {"Shared library", 900, 248600000}};
    uint32_t groupFiles = 0;
    uint64_t groupSpace = 0;
    for (const Row& row : classes) {
        ZRK_ClsResultsClass* cls = nullptr;
        ASSERT_TRUE(executables->AddClass(row.name, &cls));
        cls->SetFileCount(row.files);
        cls->SetTotalSize(row.space);
        groupFiles += row.files;
        groupSpace += row.space;
    }
    executables->SetFileCount(groupFiles);
    executables->SetTotalSize(groupSpace);
    // The two add up to the 1525 files and 39000000 bytes set on Documents below, which thus beats
    // Executables by count (1525 to 950) but not by space.
    const Row subgroups[] = {{"Text Files", 1236, 16330000}, {"Web Pages", 289, 22670000}};
    for (const Row& row : subgroups) {
        ZRK_ClsResultsGroup* sub = nullptr;
        ASSERT_TRUE(documents->AddGroup(row.name, &sub));
        sub->SetFileCount(row.files);
        sub->SetTotalSize(row.space);
    }
    documents->SetFileCount(1525);
    documents->SetTotalSize(39000000);
    const Row owners[] = {{"alice", 500, 1400000000}, {"bob", 100, 2400000000}, {"carol", 9000, 15000000}};
    for (const Row& row : owners) {
        ZRK_UserInfo* user = report.GetUserList()->FindOrAdd(row.name);
        ASSERT_NE(user, nullptr);
        user->SetTotalFiles(row.files);
        user->SetTotalSpace(row.space);
    }
    report.SetTotalFiles(groupFiles + 1525);
    report.SetTotalSpace(groupSpace + 39000000);

    // Collects the row names as the model gives them, each group followed by its members, and then
    // the owners. Sorting works among siblings only, so a class never leaves its group.
    auto order = [&](uint32_t mode) {
        report.SetSortingMode(mode);
        WPQ_ReportModel model(&report, 0, 0, 0);
        std::vector<std::string> names;
        for (const WPQ_ReportRow& row : model.GetRows())
            names.push_back(row.name);
        for (const WPQ_ReportUser& user : model.GetUsers())
            names.push_back(user.name);
        return names;
    };
    using Names = std::vector<std::string>;
    // Mode 0 sorts by space and mode 1 by count, largest first; modes 2 and 3 do the same with the
    // smallest first.
    EXPECT_EQ(order(0), (Names{"Executables", "ELF program", "Shared library", "Pascal source", "Shell script",
                               "Documents", "Web Pages", "Text Files", "bob", "alice", "carol"}));
    EXPECT_EQ(order(1), (Names{"Documents", "Text Files", "Web Pages", "Executables", "Shared library", "Shell script",
                               "Pascal source", "ELF program", "carol", "alice", "bob"}));
    EXPECT_EQ(order(2), (Names{"Documents", "Text Files", "Web Pages", "Executables", "Shell script", "Pascal source",
                               "Shared library", "ELF program", "carol", "alice", "bob"}));
    EXPECT_EQ(order(3), (Names{"Executables", "ELF program", "Pascal source", "Shell script", "Shared library",
                               "Documents", "Web Pages", "Text Files", "bob", "alice", "carol"}));

    // The formats read the same order (mode 0: the largest first).
    report.SetSortingMode(0);
    const std::string dir = ScratchDir("report-order");
    const Names expected = {"ELF program", "Shared library", "Pascal source", "Shell script", "bob", "alice", "carol"};
    for (const auto& [format, name] : std::vector<std::pair<uint32_t, std::string>>{
             {0, "order.html"}, {1, "order.txt"}, {2, "order.csv"}, {5, "order.xml"}}) {
        const std::string path = dir + "/" + name;
        ASSERT_EQ(RunExport(report, format, path), int(ZRK_STATUS_COMPLETED)) << name;
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t last = 0;
        // Each search starts where the previous name was found. If Shared library stood only
        // before ELF program, the search from there would find nothing and the test would fail.
        for (const std::string& entry : expected) {
            const size_t at = text.find(entry, last);
            ASSERT_NE(at, std::string::npos) << name << ": " << entry << " not after the one before\n" << text;
            last = at;
        }
    }
}
