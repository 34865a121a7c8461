#pragma once
// What the tests of the results pane share: a generated tree of files with
// set sizes, times, owners, attributes and hostile names; a real vandras
// that classifies it and the report downloaded from it as the client does;
// a dialog that hosts the pane; the independent counts of the tree by
// Python over os.scandir; the category rows of the pane.
#include "GuiTestKit.h"
#include "VandrasServer.h"
#include "VdrgTestKit.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "results/ZRK_ClsResultsPane.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ZRK_SqlManager;

namespace resultstest
{

// Files and bytes of a category.
struct Count {
    uint64_t files = 0;
    uint64_t bytes = 0;
    bool operator==(const Count& other) const { return files == other.files && bytes == other.bytes; }
    // How a failed comparison shows it.
    friend std::ostream& operator<<(std::ostream& out, const Count& c)
    {
        return out << "{" << c.files << " files, " << c.bytes << " bytes}";
    }
};
using Counts = std::map<std::string, Count>;

// The tree: folders "docs", "media", "code", "it's ünïcode" and files
// directly in the root (23 files);
// sizes from 0 bytes to a sparse 1.5 GB file; extensions in both cases and
// none; modification times over ten years at set hours; owners root and
// nobody; hidden, read-only, sparse files and a symbolic link; names with
// quotes, blanks and non-ASCII letters. Returns the root.
std::string MakeTree(const std::string& root);

// The custom rules the tests categorise by: "Documents" (PDF and TXT) and
// "Big Files" (at least 1 MB), in that order.
void MakeCustomRules(ZRK_SearchRuleSet* set);

// Counts of the tree by Python over os.scandir: kind is "ext", "size",
// "owner", "myear" (modification year), "top" (top directory), "custom"
// (the rules of MakeCustomRules), "all"; keys are the category texts.
Counts PythonCounts(const std::string& root, const std::string& kind);

// A file of the tree as Python sees it: its size and its category text of
// each kind of PythonCounts but "all".
struct PythonFile {
    uint64_t size = 0;
    std::map<std::string, std::string> category;
};
// Every file of the tree by its full path.
std::map<std::string, PythonFile> PythonFiles(const std::string& root);

// A vandras with its own home, a command over tree run to its end, and the
// report downloaded from it into report (as the client's GetLocalReport).
class ServerRun
{
  public:
    // module (when given): the text of a classification module the server
    // finds among its own (its home's "modules" folder) from its start.
    explicit ServerRun(const std::string& module = "");
    // Classifies tree with the command name (and the plug-in of that name,
    // when given); 1 when the report is in report.
    int Classify(const std::string& tree, const char* name, ZRK_ClsReport* report, const char* plugin = nullptr);
    vandratest::VandrasServer server;
    ZRK_VandraInterface client;
};

// The program's configurations in a scratch home, and the client's options.
struct Host {
    vdrgtest::Configs configs;
};

// A dialog holding a pane over report, as vandrac's results dialog does.
class PaneDialog : public QDialog
{
  public:
    PaneDialog(vdrgtest::Configs& c, ZRK_ClsReport* report, ZRK_SearchRuleSet* custom,
               const WPQ_ResultsProgram& program = WPQ_ResultsProgram::Client());
    ZRK_ClsResultsPane* pane;
};

// Waits for the categories run that the pane started and lets its timer
// fill the rows; fails the test after timeoutMs.
void WaitForCategories(ZRK_ClsResultsPane* pane, int timeoutMs = 20000);
// Chooses the categorize mode by its code in the box and waits for the run.
void CategorizeBy(ZRK_ClsResultsPane* pane, uint32_t mode);
// The rows of the categories tree (text of column 1 -> the record's counts).
Counts CategoryRows(ZRK_ClsResultsPane* pane);
// Selects the category rows of those texts (others unselected) with the
// last one current.
void SelectCategories(ZRK_ClsResultsPane* pane, const std::vector<std::string>& texts);
// Files and bytes of the rows of the results tree (groups and classes, or files).
Count TreeRows(ZRK_ClsResultsPane* pane);
// A row of the results tree as the user sees it: its kind, the texts of
// columns 1 to 3, the share its bar shows and the picture of column 0.
struct LevelRow {
    WPQ_ClsRowKind kind = WPQ_ClsRowKind::None;
    std::string name, files, space;
    double percent = 0;
    QImage icon;
};
std::vector<LevelRow> LevelRows(ZRK_ClsResultsPane* pane);
// The row of the results tree whose column 1 reads name; -1 when none.
int RowNamed(ZRK_ClsResultsPane* pane, const std::string& name);
// Goes up to the report's top level; fails the test when Up has not got
// there after as many steps as a report has levels.
void ToTop(ZRK_ClsResultsPane* pane);
// The count of the whole of counts.
Count Sum(const Counts& counts);
// The status line's text of a count ("%ld File%s, %s").
std::string CountText(const Count& c);
// part of whole in per cent, worked out here (0 when either is 0).
double Share(uint64_t part, uint64_t whole);
// Opens, from the level shown, the class whose files hold a file of that
// name (each group and class by its row's object); true with the class's
// file rows shown.
bool OpenClassHolding(ZRK_ClsResultsPane* pane, const std::string& name);
// Runs action once the active modal window is the one that is(window)
// tells (checked every 50 ms from the event loops that run meanwhile), for
// a dialog that opens after others have come and gone. The watch lives as
// long as the returned object.
std::unique_ptr<QObject> WhenModal(const std::function<bool(QWidget*)>& is,
                                   const std::function<void(QWidget*)>& action);
// Closes the progress dialog that opens next once its run has ended (a
// dialog that shows the outcome until the user closes it).
// *shown (when given) gets the status line the dialog ended with.
void CloseProgressWhenDone(QString* shown = nullptr);
// What a shell command prints.
std::string Capture(const std::string& command);
// The first four columns of the rows "SELECT columns FROM table rest" reads
// (the table's name quoted as the program quotes it); a failing statement
// fails the test.
std::vector<std::vector<std::string>> SelectRows(ZRK_SqlManager* db, const std::string& columns, const char* table,
                                                 const std::string& rest = "");

} // namespace resultstest
