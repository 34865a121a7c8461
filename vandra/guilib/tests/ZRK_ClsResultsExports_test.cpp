// What the results pane puts elsewhere, read back by real readers: the
// categories in the six file formats (Python's csv, xml and html.parser,
// zipfile for Excel, pdftotext), the clipboard, SQL tables in SQLite and
// PostgreSQL (quotes and non-ASCII in names, one transaction, a refused
// table name), the report saved as zipped HTML, as a native file and into
// the report database, and one report per category.
#include "ResultsTestKit.h"
#include "WPQ_SqlTestKit.h"
#include "ZRK_Format.h"
#include "ZRK_SqlStatement.h"
#include "ZrkTestSupport.h"
#include "config/WPQ_Config.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_SaveReportBatchDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"
#include "report/ZRK_FilePoolEx.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"
#include "sql/WPQ_SqlReportStore.h"
#include "widgets/WPQ_PathEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>

using namespace resultstest;
using WPQ_SqlTestKit::Backend;

namespace
{

// Runs the results pane's exports over the report of one classified tree and compares what they
// leave behind with the counts the pane shows, with the report itself or with an independent count
// in Python. The tree, report and custom rules are built once per suite in g_shared, and a fresh
// PaneDialog over them is opened for each test. Answers to dialogs and message boxes are set up
// before the call that opens them, because that call runs until they are closed. Since the report
// outlives a test, filters are cleared in TearDown and a changed label is put back. The SQL tests
// inherit the same fixture and run once per backend.
struct Shared {
    // Declared first and so destroyed last: the report and the rules are gone before the run that
    // produced them.
    ServerRun run;
    std::string tree;
    ZRK_ClsReport report;
    ZRK_SearchRuleSet custom{nullptr};
};
Shared* g_shared = nullptr;

// The rows a reader reads from an export: name -> files, bytes ("-" unknown).
std::map<std::string, std::pair<std::string, std::string>> ReadBack(const std::string& kind, const std::string& path)
{
    // Error output is dropped, so a reader that fails before it prints anything shows up as empty
    // output, which the expectation below reports with the format and path.
    const std::string out = Capture(std::string(zrktest::Python()) + " '" VDRG_TEST_DIR "/read_categories.py' " + kind +
                                    " '" + path + "' 2>/dev/null");
    EXPECT_FALSE(out.empty()) << kind << " " << path;
    std::map<std::string, std::pair<std::string, std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // The tabs are searched from the right, so a tab inside a category name stays part of the
        // name. For "docs\t3\t4000", a is 6 and b is 4, which gives the name "docs", the files "3"
        // and the bytes "4000". A line must hold at least two tabs.
        const size_t a = line.rfind('\t'), b = line.rfind('\t', a - 1);
        // A name that comes twice overwrites its first entry, so the map ends up smaller than the
        // export and the caller's size comparison fails.
        rows[line.substr(0, b)] = {line.substr(b + 1, a - b - 1), line.substr(a + 1)};
    }
    return rows;
}

// The text of an export as a reader sees it (a PDF's through pdftotext).
std::string ExportedText(const std::string& kind, const std::string& path)
{
    // The final "-" sends the text to standard output, where Capture reads it. Other formats are
    // returned as raw file contents, markup included.
    if (kind == "pdf") return Capture("pdftotext -layout '" + path + "' - 2>/dev/null");
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file entries a report keeps of each class (at most cap), over the
// groups and their sub-groups, in ascending order.
std::vector<uint32_t> FilesKept(ZRK_List<ZRK_ClsResultsGroup*>* groups, uint32_t cap)
{
    std::vector<uint32_t> kept;
    // A std::function rather than auto, because the lambda has to call itself by name for the
    // sub-groups.
    std::function<void(ZRK_List<ZRK_ClsResultsGroup*>*)> walk = [&](ZRK_List<ZRK_ClsResultsGroup*>* list) {
        for (auto* g = list->GetHead(); g; g = g->GetNext()) {
            walk(g->GetValue()->GetGroupList());
            for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext()) {
                ZRK_FilePoolEx* pool = c->GetValue()->GetFilePool();
                // A class without a file pool still adds an entry of 0, so the list has one number
                // per class. With a cap of 2, classes of 5, 1 and 0 files give 2, 1 and 0.
                kept.push_back(std::min(cap, pool ? pool->GetFileCount() : 0u));
            }
        }
    };
    walk(groups);
    // Sorting lets two reports be compared even if their groups or classes come in a different
    // order, as they may after a trip through the database.
    std::sort(kept.begin(), kept.end());
    return kept;
}

class ResultsExports : public ::testing::Test
{
  protected:
    // Being static and inherited, this also runs for the ResultsSql suite, which therefore
    // classifies a tree of its own instead of reusing the one from the plain tests.
    static void SetUpTestSuite()
    {
        g_shared = new Shared();
        g_shared->tree = MakeTree(g_shared->run.server.Home() + "/export tree");
        ASSERT_EQ(g_shared->run.Classify(g_shared->tree, "Export Tree", &g_shared->report), 1);
        MakeCustomRules(&g_shared->custom);
    }
    static void TearDownTestSuite()
    {
        delete g_shared;
        g_shared = nullptr;
    }
    void SetUp() override
    {
        // The pane works on the shared report itself, not on a copy made here, so what a test
        // changes in that report is seen by the tests after it.
        m_dialog = std::make_unique<PaneDialog>(m_configs, &g_shared->report, &g_shared->custom);
        pane = m_dialog->pane;
        ASSERT_EQ(pane->FillDialog(), 1);
        WaitForCategories(pane);
        // A report with a single group opens inside that group, so the top has to be asked for.
        // The categories are counted for the level shown, hence the second wait after the move.
        ToTop(pane);
        WaitForCategories(pane);
    }
    void TearDown() override
    {
        if (pane->IsFilterActive()) pane->ClsClearFilters();
    }
    // Types the table name into the entry dialog that opens next.
    static void AnswerTable(const char* name)
    {
        // Must be called before the export that asks for the name. The handler keeps just the
        // pointer, so the name has to stay valid until the dialog opens; the callers pass string
        // literals.
        guitest::WhenOpened([name](QWidget* top) {
            auto* entry = qobject_cast<ZRK_EntryDlg*>(top);
            ASSERT_NE(entry, nullptr) << "the table name is asked";
            entry->GetEntry(0)->setText(QString::fromUtf8(name));
            guitest::Ok(entry)->click();
        });
    }
    // Declared before m_dialog, which is built from it, so the settings are destroyed after the
    // dialog.
    vdrgtest::Configs m_configs;
    std::unique_ptr<PaneDialog> m_dialog;
    ZRK_ClsResultsPane* pane = nullptr;
};

} // namespace

TEST_F(ResultsExports, CategoriesInEveryFormatReadBackWithTheirReaders)
{
    CategorizeBy(pane, 16);
    const Counts rows = CategoryRows(pane);
    // The literal is split before "code" because a hex escape takes in all hex digits that follow,
    // and the "c" would otherwise become part of \xaf. The category's name has an apostrophe, a
    // space and two non-ASCII letters, which test the quoting and encoding of each format.
    ASSERT_TRUE(rows.count("it's \xc3\xbcn\xc3\xaf"
                           "code"));
    zrktest::ScratchDir out;
    // The number is what ExportCategories takes. The word beside it is used both as the file's
    // extension and as the format name given to the reader.
    const std::pair<uint32_t, const char*> formats[] = {{0, "html"}, {1, "text"}, {2, "csv"},
                                                        {5, "xml"},  {6, "pdf"},  {15, "xlsx"}};
    for (const auto& [format, kind] : formats) {
        SCOPED_TRACE(kind);
        const std::string path = out.Path() + "/categories." + kind;
        // Both helpers must exist before the export, which opens the chooser and then the message.
        // They are new in each pass, so the checks for exactly one prompt concern this format
        // alone.
        guitest::PathAnswer where(QString::fromStdString(path));
        guitest::PromptRecorder prompts;
        ASSERT_EQ(pane->ExportCategories(format), 1);
        ASSERT_EQ(where.prompts.size(), 1u);
        EXPECT_EQ(where.prompts[0].title.toStdString(), "Save File Categories");
        EXPECT_TRUE(where.prompts[0].start.contains(" File Categories ")) << where.prompts[0].start.toStdString();
        EXPECT_EQ(prompts.Texts(), QStringList{"Operation Successfully Completed"});
        const auto back = ReadBack(kind, path);
        // Equal sizes here, together with the lookup of each name below, mean that the export
        // holds exactly the pane's categories, with none added or lost.
        ASSERT_EQ(back.size(), rows.size());
        // A category table has no owners: no empty table of them either.
        if (std::string(kind) == "html" || std::string(kind) == "text" || std::string(kind) == "pdf") {
            EXPECT_EQ(ExportedText(kind, path).find("Owners"), std::string::npos);
        }
        for (const auto& [name, count] : rows) {
            ASSERT_TRUE(back.count(name)) << name;
            EXPECT_EQ(back.at(name).first, std::to_string(count.files)) << name;
            // The file count is compared in all formats, the size only where the reader could
            // recover a number of bytes.
            if (back.at(name).second != "-") {
                EXPECT_EQ(back.at(name).second, std::to_string(count.bytes)) << name;
            }
        }
    }
    // A cancelled chooser writes nothing.
    guitest::PathAnswer cancel("");
    EXPECT_EQ(pane->ExportCategories(2), 0);
}

TEST_F(ResultsExports, TheClipboardHoldsTheSelectedCategoriesAndRows)
{
    CategorizeBy(pane, 0);
    {
        // The block ends this recorder before the next one starts, so the later comparison with a
        // one-entry list does not see this message.
        guitest::PromptRecorder prompts;
        pane->GetFilterView()->clearSelection();
        pane->ClsCopyToClipboard();
        EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more categories to copy to the clipboard."});
    }
    const Counts rows = CategoryRows(pane);
    SelectCategories(pane, {"JPG", "PDF"});
    guitest::PromptRecorder prompts;
    pane->ClsCopyToClipboard();
    EXPECT_EQ(prompts.Texts(), QStringList{"Selected categories copied to the clipboard."});
    // In the tree's order, shares of four decimals.
    std::string expected;
    for (int i = 0; i < pane->GetFilterView()->topLevelItemCount(); ++i) {
        const std::string name = pane->GetFilterView()->topLevelItem(i)->text(1).toStdString();
        if (name != "JPG" && name != "PDF") continue;
        char line[256];
        // The share is taken of the classifier's whole space, not of the selected rows. A PDF
        // category of one file and 2000 bytes out of 80000 would give "PDF", 1, 2000 and 2.5000,
        // separated by tabs and ended by a line break.
        ZRK_Format(line, sizeof line, "%s\t%lu\t%lu\t%.4f\n", name.c_str(), (unsigned long)rows.at(name).files,
                   (unsigned long)rows.at(name).bytes,
                   100.0 * double(rows.at(name).bytes) / double(pane->GetClassifier()->GetTotalSpace()));
        expected += line;
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);

    // Details of the group rows: name, "%lu Files", size, share.
    ZRK_ClsView* tree = pane->GetClsView();
    tree->SelectRow(0);
    pane->CopyDetailsToClipboard();
    const QString details = QApplication::clipboard()->text();
    // Column 2 holds the row's file count as text, so the expected start of the line is built from
    // what the tree itself displays.
    const QString files = tree->GetModel()->index(0, 2).data().toString();
    EXPECT_TRUE(details.startsWith(QString::fromStdString(tree->RowName(0)) + "\t" + files + " Files\t"))
        << details.toStdString();
    // At the top level the selected row is a group and not a file, so there are no file names to
    // copy and the pane asks for a selection instead.
    pane->CopyFileNamesToClipboard();
    EXPECT_EQ(prompts.Texts().back(), "Select one or more files to copy to the clipboard.");
}

TEST_F(ResultsExports, SavedAsZippedHtmlAsANativeFileAndInTheReportDatabase)
{
    zrktest::ScratchDir out;
    // Captured by reference in save: a negative value leaves the dialog's own number alone, and
    // setting it later changes all saves that follow.
    int filesPerClass = -1; // as the dialog proposes
    // Answers one save dialog and then opens it. The handler refers to the arguments by reference,
    // which works because SaveReport shows the dialog before this lambda returns. Pass runs as
    // false when the save is expected to end in a message instead of a progress window, so that no
    // handler is left waiting for one.
    auto save = [&](const char* format, const std::string& path, bool compress, bool runs = true) {
        guitest::WhenOpened([&](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_SaveReportDlg*>(top);
            ASSERT_NE(dialog, nullptr);
            dialog->GetFormatBox()->setCurrentIndex(dialog->GetFormatBox()->findText(format));
            dialog->GetPathEdit()->GetEntry()->setText(QString::fromStdString(path));
            if (QCheckBox* zip = dialog->findChild<QCheckBox*>()) zip->setChecked(compress);
            if (filesPerClass >= 0) {
                EXPECT_TRUE(dialog->GetFilesBox()->isEnabled());
                dialog->GetFilesBox()->setValue(filesPerClass);
            }
            // The save's progress stays with its outcome until closed.
            if (runs) CloseProgressWhenDone();
            guitest::Ok(dialog)->click();
        });
        pane->SaveReport();
    };
    guitest::PromptRecorder prompts;
    save("HTML Report", out.Path() + "/report.html", true);
    EXPECT_TRUE(std::filesystem::exists(out.Path() + "/report.html.zip")) << "a zipped report gets .zip";
    EXPECT_FALSE(std::filesystem::exists(out.Path() + "/report.html"));
    save("HTML Report", out.Path() + "/second.ZIP", true);
    EXPECT_TRUE(std::filesystem::exists(out.Path() + "/second.ZIP")) << "a .zip name of any case is kept";
    save("Vandra Report File", out.Path() + "/native.qzr", true);
    ZRK_ClsReport back;
    ASSERT_EQ(back.Load((out.Path() + "/native.qzr").c_str(), 1), 1) << "a native report is never zipped";
    EXPECT_EQ(back.GetTotalFiles(), g_shared->report.GetTotalFiles());
    EXPECT_EQ(back.GetTotalSpace(), g_shared->report.GetTotalSpace());
    // The report is shared with later saves and tests, so an export must not leave its group set
    // on it.
    EXPECT_EQ(g_shared->report.GetExportGroup(), nullptr);

    // The report database: stored once, with the files per class set in the
    // dialog; a second save says it is there.
    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(out.Path().c_str(), source, sizeof source));
    m_configs.user.SetEnableOdbc(1);
    // The pane already exists at this point, so these settings take effect only because the save
    // reads them when it runs. The unreachable source further down relies on the same thing.
    m_configs.user.SetOdbcDataSource(source);
    filesPerClass = 2;
    save("Report Database (ODBC)", "", false);
    // A connection of the test's own, so the result is read from the database and not from the
    // state of the pane that wrote it.
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[4096];
    ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
    uint32_t id = 0;
    ASSERT_TRUE(db.IsReportExists(203, g_shared->report.GetDate(), g_shared->report.GetTime(),
                                  g_shared->report.GetHostName(), &id));
    ZRK_ClsReport stored;
    ASSERT_TRUE(WPQ_SqlReportStore(&db).LoadReport(id, &stored)) << db.GetLastError();
    // The largest 32-bit value as the cap means no cap: the counts are those really stored. The
    // shared report is cut to 2 per class instead, so a class of 5 files must come back with 2 and
    // a class of 1 with 1.
    std::vector<uint32_t> kept = FilesKept(stored.GetResultsModule()->GetGroupList(), 0xFFFFFFFF);
    EXPECT_EQ(kept, FilesKept(g_shared->report.GetResultsModule()->GetGroupList(), 2))
        << "two files of every class that has two, every file of the others";
    // Without this, two lists of zeros, or two empty ones, would pass the comparison above.
    EXPECT_GT(std::accumulate(kept.begin(), kept.end(), 0u), 0u);
    save("Report Database (ODBC)", "", false, false);
    EXPECT_EQ(prompts.Texts().back(), "This report is already in the database.");
    // Another run's report of the same host and second (another label) is no
    // copy: it is stored beside the first.
    const std::string label = g_shared->report.GetLabel();
    // Date, time and host stay the same and only the label differs, so this save succeeds only if
    // the label counts in deciding whether a report is already stored.
    g_shared->report.SetLabel("Another Run");
    save("Report Database (ODBC)", "", false);
    // Put back at once, because the later tests use the same report object.
    g_shared->report.SetLabel(label.c_str());
    uint32_t other = 0;
    // This overload also compares the label and the input signature, so it finds the second report
    // where date, time and host alone would fit both.
    EXPECT_TRUE(db.IsReportExists(203, g_shared->report.GetAbsTime(), g_shared->report.GetHostName(), "Another Run",
                                  g_shared->report.GetInputSignature(), &other));
    EXPECT_NE(other, id);

    // A database that cannot be reached: the client's words, then the desktop's.
    m_configs.user.SetOdbcDataSource("Driver=No Such Driver;Database=/nowhere");
    save("Report Database (ODBC)", "", false, false);
    ASSERT_FALSE(prompts.prompts.empty());
    EXPECT_EQ(prompts.prompts.back().title, "Error");
    EXPECT_TRUE(prompts.Texts().back().startsWith("Unable to connect to the specified ODBC data source:\n\n"))
        << prompts.Texts().back().toStdString();
    // The fixed sentence with its two line breaks is 54 characters long, so a text of more than 56
    // must carry something after it.
    EXPECT_GT(prompts.Texts().back().size(), 56) << "the driver's reason follows";
    // The desktop program's pane uses the same settings and so the same unreachable source. Its
    // message ends the sentence with a full stop where the client's has a colon and a blank line.
    PaneDialog desktop(m_configs, &g_shared->report, &g_shared->custom, WPQ_ResultsProgram::Desktop());
    ASSERT_EQ(desktop.pane->FillDialog(), 1);
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_SaveReportDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        dialog->GetFormatBox()->setCurrentIndex(dialog->GetFormatBox()->findText("Report Database (ODBC)"));
        guitest::Ok(dialog)->click();
    });
    desktop.pane->SaveReport();
    EXPECT_TRUE(prompts.Texts().back().startsWith("Unable to connect to the specified ODBC data source.\n"))
        << prompts.Texts().back().toStdString();
}

TEST_F(ResultsExports, OneReportPerSelectedCategory)
{
    CategorizeBy(pane, 0);
    SelectCategories(pane, {"PDF", "TXT"});
    zrktest::ScratchDir out;
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_SaveReportBatchDlg*>(top);
        ASSERT_NE(dialog, nullptr);
        dialog->GetFormatBox()->setCurrentIndex(dialog->GetFormatBox()->findText("CSV Report"));
        dialog->GetDetailBox()->setCurrentIndex(2);
        dialog->GetFolderEdit()->GetEntry()->setText(QString::fromStdString(out.Path()));
        guitest::Ok(dialog)->click();
    });
    pane->BatchExportReports();
    const std::string family = WPQ_GetFamilyName(m_configs.config.GetProductType());
    const Counts python = PythonCounts(g_shared->tree, "ext");
    for (const char* category : {"PDF", "TXT"}) {
        // The dialog is given only a folder; the pane makes the file names itself from the product
        // family, the word "Report" and the category.
        const std::string file = out.Path() + "/" + family + " Report " + category + ".csv";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        // Each report lists its category's files.
        std::string rows = Capture(std::string(zrktest::Python()) +
                                   " -c \"import csv,sys\nprint(sum(1 for r in csv.reader(open(sys.argv[1], "
                                   "newline='')) if r and r[0]=='File'))\" '" +
                                   file + "'");
        EXPECT_EQ(std::stoul(rows), python.at(category).files) << category;
    }
    // The reports cover one category each, yet the pane must end without a filter, as it was
    // before the batch.
    EXPECT_EQ(pane->IsFilterActive(), 0);
    EXPECT_EQ(TreeRows(pane), PythonCounts(g_shared->tree, "all")["All"]) << "the view shows the whole report again";
}

// WithParamInterface adds the backend parameter to a fixture that already derives from Test, so
// SetUp, TearDown and the table name helper are reused unchanged.
class ResultsSql : public ResultsExports, public ::testing::WithParamInterface<Backend>
{
};

// Categories, groups and files into tables: names with quotes and non-ASCII
// letters come back as they went, shares with two decimals; a refused row
// leaves nothing of its export; a table name that is no plain name is
// refused before anything is written.
TEST_P(ResultsSql, CategoriesGroupsAndFilesIntoTables)
{
    VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
    zrktest::ScratchDir scratch;
    std::string source = WPQ_SqlTestKit::DataSource(GetParam(), scratch.Path());
    // Done before the string is used, because the test's connection and the pane's settings must
    // name the same database.
    if (GetParam() == WPQ_SqlTestKit::kPostgres) source = WPQ_SqlTestKit::OwnPostgresDatabase(source);
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[4096];
    ASSERT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    // The table names are fixed and a database on a server may outlive the test. Rows left from an
    // earlier run would spoil the counts, and a leftover "Refusing" would make its CREATE TABLE
    // fail.
    for (const char* table : {"Cats", "Groups", "Files", "Refusing"})
        if (db.IsTableExists(table)) {
            ASSERT_TRUE(db.ExecuteQuery("DROP TABLE %s", table));
        }
    m_configs.user.SetEnableOdbc(1);
    m_configs.user.SetOdbcDataSource(source.c_str());
    // columns FROM table ORDER BY ...: the table's name quoted as the program quotes it.
    auto select = [&](const std::string& columns, const char* table, const std::string& rest = "") {
        return SelectRows(&db, columns, table, rest);
    };

    CategorizeBy(pane, 16);
    const Counts rows = CategoryRows(pane);
    const std::string unicode = "it's \xc3\xbcn\xc3\xaf"
                                "code";
    SelectCategories(pane, {"docs", unicode});
    guitest::PromptRecorder prompts;
    AnswerTable("Cats");
    pane->ClsExportToDatabase();
    EXPECT_EQ(prompts.Texts().back(), "Selected categories exported to the SQL database.");
    auto cats = select("category, fcount, dspace, spercent", "Cats", " ORDER BY category");
    ASSERT_EQ(cats.size(), 2u);
    // "docs" sorts before "it's", so the ORDER BY fixes which row is which.
    EXPECT_EQ(cats[0][0], "docs");
    EXPECT_EQ(cats[1][0], unicode);
    EXPECT_EQ(cats[1][1], std::to_string(rows.at(unicode).files));
    EXPECT_EQ(cats[1][2], std::to_string(rows.at(unicode).bytes));
    const double share = 100.0 * double(rows.at(unicode).bytes) / double(pane->GetClassifier()->GetTotalSpace());
    // The stored share is expected to be rounded to two decimals: 12.3456 becomes 1234.56, then
    // 1235, then 12.35. The tolerance covers only the floating-point representation.
    EXPECT_NEAR(std::stod(cats[1][3]), std::round(share * 100) / 100, 1e-6);

    // A row the table refuses leaves nothing of the export, and says why.
    ASSERT_TRUE(db.ExecuteQuery("CREATE TABLE %s ( category VARCHAR(256) CHECK (category <> 'code'), fcount INT, "
                                "dspace BIGINT, spercent FLOAT );",
                                "Refusing"))
        << db.GetLastError();
    SelectCategories(pane, {"code", "docs", "media"});
    // Emptied so that the last prompt can only come from this export.
    prompts.prompts.clear();
    AnswerTable("Refusing");
    pane->ClsExportToDatabase();
    ASSERT_FALSE(prompts.prompts.empty());
    EXPECT_EQ(prompts.prompts.back().title.toStdString(), "Error");
    // "docs" and "media" satisfy the constraint, so an empty table shows that they were undone, or
    // never kept, along with the refused "code".
    EXPECT_TRUE(select("category, fcount, dspace, spercent", "Refusing").empty());

    // A name that is no table name writes nothing.
    prompts.prompts.clear();
    AnswerTable("x; DROP TABLE Cats");
    pane->ClsExportToDatabase();
    EXPECT_EQ(prompts.prompts.back().title.toStdString(), "Error");
    // The two rows from the first export are still there, so the second half of the given name was
    // not run as a statement.
    EXPECT_EQ(select("category, fcount, dspace, spercent", "Cats").size(), 2u);

    // The groups of the top level.
    ZRK_ClsView* tree = pane->GetClsView();
    tree->selectAll();
    // NoUpdate makes the first row current without touching the selection; a selecting flag such
    // as ClearAndSelect would reduce it to that one row.
    tree->selectionModel()->setCurrentIndex(tree->GetModel()->index(0, 1), QItemSelectionModel::NoUpdate);
    AnswerTable("Groups");
    pane->ExportToDatabase();
    char expected[64];
    // One row gives "1 Category Exported to SQL Database", five give "5 Categories Exported to SQL
    // Database".
    ZRK_Format(expected, sizeof expected, "%d Categor%s Exported to SQL Database", tree->RowCount(),
               tree->RowCount() == 1 ? "y" : "ies");
    EXPECT_EQ(prompts.Texts().back().toStdString(), expected);
    EXPECT_EQ(select("category, files, space, spercent", "Groups").size(), size_t(tree->RowCount()));

    // The files of the class holding the quoted name.
    ASSERT_TRUE(OpenClassHolding(pane, "O'Brien's notes.pdf"));
    tree->selectAll();
    tree->selectionModel()->setCurrentIndex(tree->GetModel()->index(0, 1), QItemSelectionModel::NoUpdate);
    AnswerTable("Files");
    pane->ExportToDatabase();
    auto files = select("name, size, owner, mdt", "Files");
    ASSERT_EQ(files.size(), size_t(tree->RowCount()));
    bool found = false;
    // Without an ORDER BY the rows may come in any order, so the file is looked up by its full
    // path. The found flag makes the test fail if the apostrophe in the name kept it from
    // matching.
    for (const auto& row : files)
        if (row[0] == g_shared->tree + "/O'Brien's notes.pdf") {
            found = true;
            EXPECT_EQ(row[1], "2000");
            EXPECT_EQ(row[2], "root");
            // Only the day is compared, the first ten characters. The separator may be a slash or
            // a hyphen, so the expected text is chosen by the one the row itself uses.
            EXPECT_EQ(row[3].substr(0, 10), row[3].find('/') != std::string::npos ? "2019/03/19" : "2019-03-19");
        }
    EXPECT_TRUE(found);
}

// Runs the test once for SQLite and once for PostgreSQL, with BackendName supplying the suffix
// that tells the two apart in the results.
INSTANTIATE_TEST_SUITE_P(Backends, ResultsSql, ::testing::Values(WPQ_SqlTestKit::kSqlite, WPQ_SqlTestKit::kPostgres),
                         WPQ_SqlTestKit::BackendName);
