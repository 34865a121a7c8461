// Reports saved after a run in every format, into the report database, and
// the commands that read them back.
#include "VandraRun.h"

#include <future>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

// Keeps the configuration home apart from the folder of inputs and outputs, so the report database
// in the home is never part of the classified tree.
class VandraReports : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_home = VandraScratch("home");
        m_root = VandraScratch("rep");
        m_tree = m_root + "/in";
        // The tree's file count is kept, as later tests compare it with the totals that a saved
        // report shows.
        m_files = VandraMakeTree(m_tree);
    }
    void TearDown() override
    {
        fs::remove_all(m_home);
        fs::remove_all(m_root);
    }
    std::string m_home, m_root, m_tree;
    int m_files = 0;
};

// The path printed after the first "Saved To" heading at or behind position from, or an empty
// string if there is none. Passing the end of one path as from gives the next report's path.
std::string Saved(const std::string& out, size_t from)
{
    const std::string mark = "\nFile Classification Report Saved To:\n\n";
    size_t at = out.find(mark, from);
    if (at == std::string::npos) return "";
    at += mark.size();
    // If the path is the last text without a newline, npos minus at is still larger than what
    // remains, so substr takes everything to the end.
    return out.substr(at, out.find('\n', at) - at);
}

} // namespace

TEST_F(VandraReports, EverySaveOptionWritesAReadableFile)
{
    std::string out = m_root + "/out";
    fs::create_directories(out);
    // The title holds the characters that XML and HTML must escape, so a writer that copies it raw
    // is caught below.
    std::vector<std::string> args = {"-classify", "-dir", m_tree, "-title", "T<&>itle", "-label", "nightly"};
    const char* options[][2] = {
        {"save_html_report", "report.html"},  {"save_html_summary", "summary.html"},
        {"save_text_report", "report.txt"},   {"save_text_summary", "summary.txt"},
        {"save_csv_report", "report.csv"},    {"save_csv_summary", "summary.csv"},
        {"save_xml_report", "report.xml"},    {"save_xml_summary", "summary.xml"},
        {"save_pdf_report", "report.pdf"},    {"save_pdf_summary", "summary.pdf"},
        {"save_excel_report", "report.xlsx"}, {"save_excel_summary", "summary.xlsx"},
        {"save_report", "report.qzr"},
    };
    // All the formats are requested in a single run, so its exit code covers every one of them.
    for (auto& o : options) {
        args.push_back(std::string("-") + o[0]);
        args.push_back(out + "/" + o[1]);
    }
    VandraResult r = RunVandra(args, m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    // Saved in table order: the HTML report before the PDF summary.
    EXPECT_LT(r.out.find(out + "/report.html"), r.out.find(out + "/summary.pdf"));

    // Loading shows that the XML is well formed. The escaped title is looked for in the raw text,
    // because a parser would have turned it back into plain characters.
    for (const char* xml : {"report.xml", "summary.xml"}) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file((out + "/" + xml).c_str())) << xml;
        EXPECT_NE(VandraRead(out + "/" + xml).find("T&lt;&amp;&gt;itle"), std::string::npos) << xml;
    }
    int status = 0;
    std::string html = VandraShell("python3 -c 'import html.parser,sys; p=html.parser.HTMLParser(); "
                                   "p.feed(open(sys.argv[1]).read()); p.close()' '" +
                                       out + "/report.html' 2>&1",
                                   &status);
    EXPECT_EQ(status, 0) << html;
    // In HTML the raw title would be read as markup, so it must not appear in that form.
    EXPECT_EQ(VandraRead(out + "/report.html").find("T<&>itle"), std::string::npos);
    // The CSV report reads back with Python's reader, the quoted name in one field.
    std::string csv = VandraShell("python3 -c 'import csv,sys; rows=list(csv.reader(open(sys.argv[1]))); "
                                  "print(len(rows)); print(any(\"comma, name.txt\" in f for r in rows for f in r))' '" +
                                      out + "/report.csv'",
                                  &status);
    // Python prints whether one field holds the whole name. Written without quotes, "comma,
    // name.txt" would split into "comma" and " name.txt" and the answer would be False.
    EXPECT_EQ(status, 0) << csv;
    EXPECT_NE(csv.find("True"), std::string::npos) << csv;
    for (const char* pdf : {"report.pdf", "summary.pdf"}) {
        // The dash sends the extracted text to standard output, where 2>&1 adds the error
        // messages, so a failure shows its reason.
        std::string text = VandraShell("pdftotext '" + out + "/" + pdf + "' - 2>&1", &status);
        EXPECT_EQ(status, 0) << pdf << text;
        EXPECT_FALSE(text.empty()) << pdf;
    }
    for (const char* xlsx : {"report.xlsx", "summary.xlsx"}) {
        // An xlsx file is a ZIP archive; unzip -t checks the stored checksum of each entry without
        // unpacking anything.
        VandraShell("unzip -t '" + out + "/" + xlsx + "'", &status);
        EXPECT_EQ(status, 0) << xlsx;
    }
    EXPECT_FALSE(VandraRead(out + "/report.txt").empty());

    // The native report validates and shows its files.
    VandraResult v = RunVandra({"-validate_report", out + "/report.qzr"}, m_home);
    EXPECT_EQ(v.code, 0) << v.out;
    EXPECT_NE(v.out.find("... Ok.\n\n"), std::string::npos) << v.out;
    VandraResult s = RunVandra({"-show_report", out + "/report.qzr", "-show_files"}, m_home);
    EXPECT_EQ(s.code, 0) << s.out;
    EXPECT_NE(s.out.find("comma, name.txt"), std::string::npos) << s.out;
    // The total read back from the report must equal the number of files SetUp created, so no file
    // was lost between the run and the saved report.
    EXPECT_NE(s.out.find("Total Files:  " + std::to_string(m_files)), std::string::npos) << s.out;
}

TEST_F(VandraReports, FolderValuesCompressionAndCorruptReports)
{
    std::string out = m_root + "/out";
    fs::create_directories(out);
    // Both save options get a folder, so vandra picks the file names and the test has to learn
    // them from the output.
    VandraResult r = RunVandra(
        {"-classify", "-dir", m_tree, "-no_results", "-compress", "-save_csv_report", out, "-save_report", out},
        m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    std::string csv = Saved(r.out, 0);
    // The CSV report is saved first, so the search for the native one starts right behind its
    // path. That position is the newline which the next heading may need for its match.
    std::string native = Saved(r.out, r.out.find(csv) + csv.size());
    EXPECT_EQ(csv.rfind(out + "/", 0), 0u) << csv;
    EXPECT_EQ(csv.substr(csv.size() - 8), ".csv.zip") << csv;
    int status = 0;
    VandraShell("unzip -t '" + csv + "'", &status);
    EXPECT_EQ(status, 0);
    // The native file is not packed.
    EXPECT_EQ(native.substr(native.size() - 4), ".qzr") << native;

    // A damaged report validates as "Error." and fails the command.
    std::string bad = m_root + "/bad.qzr";
    std::string image = VandraRead(native);
    // Keeping the first half leaves the start of the report intact and cuts off its end, as an
    // interrupted copy would.
    image.resize(image.size() / 2);
    VandraWrite(bad, image);
    VandraResult v = RunVandra({"-validate_report", bad}, m_home);
    EXPECT_EQ(v.code, 1) << v.out;
    EXPECT_NE(v.out.find("Error.\n\n"), std::string::npos) << v.out;
    size_t first = v.out.find("System Memory: ");
    EXPECT_NE(first, std::string::npos);
    // The second search starts one character after the first hit, so a single line cannot count as
    // two.
    EXPECT_NE(v.out.find("System Memory: ", first + 1), std::string::npos) << v.out;
    EXPECT_EQ(RunVandra({"-show_report", bad}, m_home).code, 1);

    // A FIFO in a report's place is refused, not waited on.
    std::string fifo = m_root + "/pipe.qzr";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const char* command : {"-show_report", "-validate_report"}) {
        // Opening a FIFO to read blocks until a writer comes, and none does here. Should vandra
        // wait, timeout ends it after 20 seconds with status 124, and the check for 1 fails
        // instead of the test hanging.
        VandraResult f = RunVandra({command, fifo}, m_home, {}, {"timeout", "20"});
        EXPECT_EQ(f.code, 1) << command << f.out;
        EXPECT_NE(f.out.find("The specified report file is not a regular file - "), std::string::npos) << f.out;
    }
}

TEST_F(VandraReports, UnwritableOutputFailsTheRun)
{
    // A path below a plain file cannot be created even by root, whom folder permissions do not
    // stop. This case therefore works under any account.
    std::string blocker = m_root + "/file";
    VandraWrite(blocker, "x");
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-save_html_report", blocker + "/r.html"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_FALSE(fs::exists(blocker + "/r.html"));

    // As nobody, a folder only root may write to refuses the report.
    std::string locked = m_root + "/locked";
    fs::create_directories(locked);
    // Others may enter and read this folder but not create files in it.
    chmod(locked.c_str(), 0755);
    std::string home = VandraScratch("nobody");
    // The home is open to nobody and the input tree is readable, so the locked folder is left as
    // the reason for the failure.
    chmod(home.c_str(), 0777);
    chmod(m_tree.c_str(), 0755);
    VandraResult n = RunVandra({"-classify", "-dir", m_tree, "-save_csv_report", locked + "/r.csv"}, home, {},
                               {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    EXPECT_EQ(n.code, 1) << n.out;
    // The results are still printed: the classification finished, and the failed save alone turns
    // the exit code to 1.
    EXPECT_NE(n.out.find("File Classification Results"), std::string::npos) << n.out;
    EXPECT_FALSE(fs::exists(locked + "/r.csv"));
    // This home lies outside the folders that TearDown removes.
    fs::remove_all(home);
}

namespace
{

// The user configuration of a home folder with the report database set.
void UseDataSource(const std::string& home, const std::string& source)
{
    // Without these two settings the reports go to the SQLite file reports.db in the home, which
    // is why the tests of the embedded database skip this call.
    VandraEditUserConfig(home, [&](ZRK_ClsConfigUser& user) {
        user.SetEnableOdbc(1);
        user.SetOdbcDataSource(source.c_str());
    });
}

} // namespace

TEST_F(VandraReports, DatabaseSaveAndDeleteOnEveryBackend)
{
    std::vector<std::pair<std::string, std::string>> backends = {{"embedded SQLite", ""}};
    // PostgreSQL takes part only where the environment variable gives its data source; the
    // embedded database is tested in either case.
    if (const char* pg = getenv("VANDRA_TEST_PG")) backends.push_back({"PostgreSQL", pg});
    for (auto& [name, source] : backends) {
        SCOPED_TRACE(name);
        // A new home for each backend means that the SQLite file starts without reports.
        std::string home = VandraScratch("db");
        if (!source.empty()) UseDataSource(home, source);
        // A PostgreSQL database outlives the home folder and may hold reports of other runs. The
        // process number in the label limits the counts below to the reports of this one.
        std::string label = "cli-test-" + std::to_string(getpid());
        VandraResult r =
            RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label", label}, home);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("\nExport Successfully Completed.\n"), std::string::npos) << r.out;
        // The rows can be read with sqlite3 only for the embedded database, whose file is in the
        // home.
        if (source.empty()) {
            std::string rows = VandraShell("sqlite3 '" + home + "/reports.db' \"SELECT COUNT(*) FROM VandraReports\"");
            EXPECT_EQ(rows, "1\n");
            std::string files =
                VandraShell("sqlite3 '" + home + "/reports.db' \"SELECT COUNT(*) FROM VandraReportFiles\"");
            // An empty answer counts as 0, because std::stoi throws on an empty string and would
            // hide the output.
            EXPECT_GT(std::stoi(files.empty() ? "0" : files), 0) << files;
        }
        // A second and third save with a limit of two keep the two newest.
        for (int i = 0; i < 2; ++i) {
            sleep(1); // a report is known by its date and time
            VandraResult more = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label",
                                           label, "-max_database_reports", "2"},
                                          home);
            ASSERT_EQ(more.code, 0) << more.out;
        }
        // Three reports were saved under this label and the limit of two dropped one, so exactly
        // two are left to delete. The repeat below then finds none, which also leaves an outside
        // database as it was.
        VandraResult d = RunVandra({"-delete_database_reports", "-label", label}, home);
        EXPECT_EQ(d.code, 0) << d.out;
        EXPECT_NE(d.out.find("2 - database reports deleted.\n"), std::string::npos) << d.out;
        VandraResult again = RunVandra({"-delete_database_reports", "-label", label}, home);
        EXPECT_NE(again.out.find("0 - database reports deleted.\n"), std::string::npos) << again.out;
        fs::remove_all(home);
    }
}

// A limit that is not a whole number from 1 up is refused before the run, and
// a limit keeps the report just saved and counts only the reports of its
// host and label.
TEST_F(VandraReports, DatabaseLimitIsCheckedAndKeepsTheReportJustSaved)
{
    // Lists one label per line in the order of the ids, so one string comparison checks which
    // reports exist and their order.
    auto labels = [&]() {
        return VandraShell("sqlite3 '" + m_home + "/reports.db' \"SELECT label FROM VandraReports ORDER BY id\"");
    };
    // This report is there to be lost: neither a refused limit nor a limit for another label may
    // remove it.
    VandraResult first =
        RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label", "old"}, m_home);
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(labels(), "old\n");
    // The values cover text, zero, a fraction, an empty value and a plus sign. 4294967296 is one
    // above the largest 32-bit number and would wrap round to 0 if it were cut to 32 bits.
    for (const char* keep : {"abc", "0", "4294967296", "1.5", "", "+2"}) {
        SCOPED_TRACE(keep);
        VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label", "bad",
                                    "-max_database_reports", keep},
                                   m_home);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("Invalid Command Line - -max_database_reports: '" + std::string(keep) +
                             "' is not a whole number from 1 to 4294967295"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Export Successfully Completed"), std::string::npos) << r.out;
        // An unchanged list shows that the refused run saved nothing under "bad" and deleted
        // nothing either.
        EXPECT_EQ(labels(), "old\n");
    }
    for (int run = 0; run < 2; ++run) {
        VandraResult keepOne = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label",
                                          "new", "-max_database_reports", "1"},
                                         m_home);
        EXPECT_EQ(keepOne.code, 0) << keepOne.out;
        // The first "new" is alone with its label; the second replaces it.
        EXPECT_EQ(keepOne.out.find("1 - old database report deleted.") != std::string::npos, run == 1) << keepOne.out;
    }
    // With a limit of 1, counting all labels together would have removed "old" at the first "new"
    // save. One report for each label shows that they are counted apart.
    EXPECT_EQ(labels(), "old\nnew\n");
}

// Runs that save at the same moment (same second, a new database) are two
// reports: neither is refused as a duplicate, neither trips over the other
// creating the tables.
TEST_F(VandraReports, RunsSavingAtOnceAreBothKept)
{
    // The second tree lies beside m_tree, not inside it, so the two runs classify separate files.
    std::string second = m_root + "/second";
    VandraMakeTree(second);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round starts with a new home, so the two runs meet at the creation of the tables
        // every time, not just in the first round.
        std::string home = VandraScratch("together");
        auto save = [&](const std::string& tree, const char* label) {
            return RunVandra({"-classify", "-dir", tree, "-no_results", "-save_to_database", "-label", label}, home);
        };
        // The async policy gives each run its own thread at once. Under the default policy a run
        // could be put off until get(), and the two would follow one another.
        auto a = std::async(std::launch::async, save, m_tree, "a");
        auto b = std::async(std::launch::async, save, second, "b");
        // Both results are collected before the database is read and the home removed. The save
        // lambda refers to home, so no run may outlast this round.
        VandraResult ra = a.get(), rb = b.get();
        EXPECT_EQ(ra.code, 0) << ra.out;
        EXPECT_EQ(rb.code, 0) << rb.out;
        // Either run may save first, so the rows are sorted by label and not by id.
        EXPECT_EQ(VandraShell("sqlite3 '" + home + "/reports.db' \"SELECT label FROM VandraReports ORDER BY label\""),
                  "a\nb\n");
        fs::remove_all(home);
    }
}

TEST_F(VandraReports, UnreachableDatabaseFailsTheSave)
{
    // The driver name is meant to be unknown to ODBC, so the connection fails. A quiet change to
    // the embedded database would end with code 0 and be noticed.
    UseDataSource(m_home, "Driver=NoSuchDriver;Database=none");
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out.find("Export Successfully Completed"), std::string::npos);
}

// -show_report prints the report's totals and its results table once: each
// group with files on one line, its count with the right word.
TEST_F(VandraReports, ShowReportPrintsTotalsAndCategoriesOnce)
{
    // Written after SetUp counted the tree, so the total expected below is m_files + 1. It also
    // gives the table a group with a single file.
    VandraWrite(m_tree + "/alone/only.mp3", "x");
    const std::string native = m_root + "/shown.qzr";
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_report", native}, m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    VandraResult s = RunVandra({"-show_report", native}, m_home);
    ASSERT_EQ(s.code, 0) << s.out;
    EXPECT_NE(s.out.find("Total Files:  " + std::to_string(m_files + 1) + "\n"), std::string::npos) << s.out;
    // The run was given no -label, so the report carries the default one.
    EXPECT_NE(s.out.find("Label:        File Classification\n"), std::string::npos) << s.out;
    for (const char* group : {"Documents", "Images", "Source Code", "Unknown Files", "Audio"}) {
        // Group names are filled up to 44 columns: "Audio" is followed by 39 spaces and then " -
        // ". The leading newline ties the match to the start of a line.
        const std::string line = "\n" + std::string(group) + std::string(44 - strlen(group), ' ') + " - ";
        size_t at = s.out.find(line);
        ASSERT_NE(at, std::string::npos) << group << "\n" << s.out;
        EXPECT_EQ(s.out.find(line, at + 1), std::string::npos) << group << " twice\n" << s.out;
    }
    EXPECT_NE(s.out.find(" - 1 File "), std::string::npos) << s.out;
    // The space before the 1 keeps counts such as "11 Files" from matching.
    EXPECT_EQ(s.out.find(" 1 Files"), std::string::npos) << s.out;
    // The first and the last hit are at the same place, so the heading is not printed twice.
    EXPECT_EQ(s.out.find("File Classification Results:"), s.out.rfind("File Classification Results:")) << s.out;
}
