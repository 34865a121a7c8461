// The top-files dialog over the list of a real classification of a real
// tree: the N largest files in order, the reports in every format read back
// by real readers, the clipboard text, the database export into SQLite and
// PostgreSQL (hostile names, a refused table name, a failing export that
// leaves nothing behind), and copy, move and delete through the real
// managers, after which exactly the files gone leave the list.
#include "EngineTestTree.h"
#include "VdrgTestKit.h"
#include "WPQ_SqlTestKit.h"
#include "ZRK_Format.h"
#include "ZRK_SqlStatement.h"
#include "ZRK_Time.h"
#include "dialogs/WPQ_SqlTableExport.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_UserInfo.h"
#include "reports/ZRK_ClsFileList.h"
#include "topfiles/ZRK_ClsFilesDlg.h"
#include "topfiles/ZRK_ClsFilesView.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vdrgtest;

namespace
{

const char* const kQuoted = "quote'd; DROP TABLE x;--.txt";
const char* const kAccented = "caf\xc3\xa9 \xc3\xbcn\xc3\xaf.pdf";
const char* const kHostileOwner = "o'Brien; DROP TABLE t;--\xc3\xa9";

// The index of the first text at or after from that holds needle; -1.
int FindFrom(const std::vector<std::string>& texts, const std::string& needle, int from)
{
    for (int i = std::max(from, 0); i < int(texts.size()); ++i)
        if (texts[size_t(i)].find(needle) != std::string::npos) return i;
    return -1;
}

// A classified tree and its top-files list (N of 5 by default): the real
// engine, the desktop's configurations in a scratch home.
struct TopFiles {
    explicit TopFiles(uint32_t n = 5, int showUsers = 1, const char* owner = kHostileOwner) : list(&c.config, n)
    {
        base = EngineTempDir();
        root = base + "/top";
        EngineWriteFile(root + "/big.iso", 9000);
        EngineWriteFile(root + "/" + kQuoted, 7000);
        EngineWriteFile(root + "/" + kAccented, 7000);
        EngineWriteFile(root + "/docs/a.txt", 5000);
        EngineWriteFile(root + "/docs/b.txt", 5000);
        for (int i = 1; i <= 20; ++i)
            EngineWriteFile(root + "/small/s" + std::to_string(i) + ".dat", size_t(i * 10));
        EXPECT_EQ(chown((root + "/" + kQuoted).c_str(), 65534, 65534), 0);
        ZRK_ClsCommand command;
        command.SetName("Top Files Test");
        command.AddInput(0, root.c_str());
        command.SetShowUsers(showUsers);
        EXPECT_TRUE(manager.Init(&command) && manager.StartProcess());
        while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(2000);
        manager.StopProcess(0);
        ZRK_ClsReport* report = manager.GetClsReport();
        // Owners as hostile as names: the report's own table of them.
        ZRK_UserInfo* nobody = nullptr;
        if (showUsers && report->GetUserList()->GetUserInfo("nobody", &nobody)) nobody->SetUserName(owner);
        EXPECT_TRUE(list.DoProcess(report, report->GetResultsModule()->GetGroupList(), nullptr, 0, nullptr));
    }
    ~TopFiles() { std::filesystem::remove_all(base); }

    // The files of the list, largest first.
    std::vector<tagZRK_CLS_FILE*> Records() const
    {
        std::vector<tagZRK_CLS_FILE*> out;
        for (auto* item = list.GetTail(); item; item = item->GetPrev())
            out.push_back(item->GetValue());
        return out;
    }

    Configs c;
    std::string base, root;
    ZRK_ClsManager manager{&c.config, &c.user, &c.options};
    ZRK_ClsFileList list;
    ZRK_PixmapFactory pixmaps{&c.config};
};

std::vector<std::string> ListedNames(ZRK_ClsFilesDlg& d)
{
    std::vector<std::string> names;
    QTreeWidget* view = d.GetFilesView();
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        names.push_back(ZRK_ClsFilesDlg::RecordOf(view->topLevelItem(i))->fileName);
    return names;
}

void SelectRows(ZRK_ClsFilesDlg& d, const std::vector<int>& rows)
{
    QTreeWidget* view = d.GetFilesView();
    view->clearSelection();
    for (size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem* row = view->topLevelItem(rows[i]);
        if (i == 0) view->setCurrentItem(row);
        row->setSelected(true);
    }
}

// Fills the dialog and runs action on it once it shows.
void Show(ZRK_ClsFilesDlg& d, const std::function<void()>& action)
{
    ASSERT_EQ(d.FillDialog(), 1);
    Drive(&d, action);
}

// Chooses the entry of the "Save" button's menu.
void SaveAs(ZRK_ClsFilesDlg& d, const QString& entry)
{
    for (QAction* action : d.GetButton("Save")->menu()->actions())
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no " << entry.toStdString();
}

} // namespace

// Must show 3: the N largest files of a real report, equal sizes included,
// largest first, with their owners and shares; the title's count; the
// columns without owners; an empty list.
TEST(Screens, TopFilesListTheLargestInOrder)
{
    TopFiles t;
    // The five largest as find counts them: 9000, 7000 twice, 5000 twice.
    std::vector<std::pair<uint64_t, std::string>> expected;
    std::istringstream found(EngineShell("find '" + t.root + "' -type f -printf '%s %p\\n'"));
    for (std::string line; std::getline(found, line);)
        expected.emplace_back(std::stoull(line), line.substr(line.find(' ') + 1));
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first > b.first; });
    expected.resize(5);

    ZRK_ClsFilesDlg dialog(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &t.list);
    EXPECT_EQ(dialog.windowTitle(), "Top 5 Files by File Size");
    Show(dialog, [&] {
        QTreeWidget* view = dialog.GetFilesView();
        ASSERT_EQ(view->topLevelItemCount(), 5);
        EXPECT_EQ(view->headerItem()->text(2), "User Name");
        std::vector<std::string> names = ListedNames(dialog);
        uint64_t previous = UINT64_MAX;
        for (int i = 0; i < 5; ++i) {
            const tagZRK_CLS_FILE* file = ZRK_ClsFilesDlg::RecordOf(view->topLevelItem(i));
            EXPECT_LE(file->size, previous) << "largest first";
            previous = file->size;
            EXPECT_EQ(view->topLevelItem(i)->text(1).toStdString(), file->fileName);
            EXPECT_NEAR(view->topLevelItem(i)->data(4, WPQ_PercentDelegate::kPercentRole).toDouble(),
                        file->size * 100.0 / 33000, 1e-9);
        }
        for (const auto& [size, path] : expected)
            EXPECT_NE(std::find(names.begin(), names.end(), path), names.end()) << path;
        const int quoted = int(std::find(names.begin(), names.end(), t.root + "/" + kQuoted) - names.begin());
        EXPECT_EQ(view->topLevelItem(quoted)->text(2).toStdString(), kHostileOwner);
        EXPECT_EQ(view->topLevelItem(0)->text(2), "root");
        EXPECT_EQ(view->topLevelItem(0)->text(3), "8.79 KB");
        EXPECT_TRUE(dialog.GetButton("Close")->hasFocus());
        guitest::Shoot(&dialog, "top_files");
    });

    // A report without owners: the modification times instead.
    TopFiles dates(1, 0);
    ZRK_ClsFilesDlg one(nullptr, &dates.c.config, &dates.c.user, nullptr, &dates.pixmaps, &dates.list);
    EXPECT_EQ(one.windowTitle(), "Top 1 File by File Size");
    Show(one, [&] {
        QTreeWidgetItem* row = one.GetFilesView()->topLevelItem(0);
        EXPECT_EQ(one.GetFilesView()->headerItem()->text(2), "Last Modified");
        char when[64];
        ZRK_FormatAbsTime(ZRK_ClsFilesDlg::RecordOf(row)->fileDate.modificationTime, when, sizeof when);
        EXPECT_EQ(row->text(2).toStdString(), when);
        EXPECT_EQ(row->data(4, WPQ_PercentDelegate::kPercentRole).toDouble(), 100.0);
    });

    ZRK_ClsFileList none(&t.c.config, 10);
    ZRK_ClsFilesDlg empty(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &none);
    EXPECT_EQ(empty.windowTitle(), "Top 0 Files by File Size");
    Show(empty, [&] {
        EXPECT_EQ(empty.GetFilesView()->topLevelItemCount(), 0);
        guitest::PromptRecorder prompts;
        SaveAs(empty, "HTML Report ...");
        EXPECT_EQ(prompts.Texts(), QStringList{"No data to save report file."});
    });
}

// Must show 3: the list saved in every format of the Save menu, read back by
// a real reader of each (HTML parser, csv, the workbook's XML, pdftotext,
// the lines of the text); the proposed name; a cancelled chooser.
TEST(TopFiles, ReportsInEveryFormatReadBack)
{
    TopFiles t;
    const std::vector<tagZRK_CLS_FILE*> files = t.Records();
    struct Format {
        const char* entry;
        const char* extension;
        const char* reader;
    } const formats[] = {{"HTML Report ...", "html", "html"},
                         {"PDF Report ...", "pdf", "pdf"},
                         {"Excel Report ...", "xlsx", "xlsx"},
                         {"Text Report ...", "txt", "txt"},
                         {"CSV Report ...", "csv", "csv"}};
    ZRK_ClsFilesDlg dialog(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &t.list);
    Show(dialog, [&] {
        for (const Format& f : formats) {
            SCOPED_TRACE(f.entry);
            const std::string file = t.base + "/report." + f.extension;
            guitest::PromptRecorder prompts;
            guitest::PathAnswer chooser(QString::fromStdString(file));
            SaveAs(dialog, f.entry);
            ASSERT_EQ(chooser.prompts.size(), 1u);
            EXPECT_EQ(chooser.prompts[0].kind, WPQ_PathKind::SaveFile);
            EXPECT_EQ(chooser.prompts[0].title, "Save Report File");
            EXPECT_EQ(chooser.prompts[0].filter, QString("*.") + f.extension);
            EXPECT_TRUE(chooser.prompts[0].start.contains(" Top Files Report "))
                << chooser.prompts[0].start.toStdString();
            EXPECT_TRUE(chooser.prompts[0].start.endsWith(QString(".") + f.extension));
            EXPECT_EQ(prompts.Texts(), QStringList{"Operation Successfully Completed"});
            // Every file, largest first: their names appear in the list's order.
            const std::vector<std::string> texts = ReadReport(file, f.reader);
            int at = -1;
            for (const tagZRK_CLS_FILE* r : files) {
                // PDF tables wrap long paths: the file's own name there.
                const std::string name = std::string(f.reader) == "pdf"
                                             ? std::filesystem::path(r->fileName).filename().string()
                                             : std::string(r->fileName);
                const int next = FindFrom(texts, name, at + 1);
                EXPECT_GT(next, at) << name << " in " << file;
                at = next;
            }
        }
        // A cancelled chooser writes nothing.
        guitest::PromptRecorder prompts;
        guitest::PathAnswer cancel("");
        SaveAs(dialog, "CSV Report ...");
        EXPECT_TRUE(prompts.Texts().isEmpty());
    });
}

// Must show 3: the clipboard holds the selected rows as the design says:
// modification time, owner, name, size and share (four decimals), tab
// separated, in view order; nothing selected is refused.
TEST(TopFiles, ClipboardTextAsTheDesignSays)
{
    TopFiles t;
    ZRK_ClsFilesDlg dialog(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &t.list);
    Show(dialog, [&] {
        guitest::PromptRecorder prompts;
        dialog.GetFilesView()->clearSelection();
        QMetaObject::invokeMethod(&dialog, "CopyToClipboard");
        EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more files to copy to the clipboard."});
        prompts.prompts.clear();
        SelectRows(dialog, {2, 0});
        QMetaObject::invokeMethod(&dialog, "CopyToClipboard");
        EXPECT_EQ(prompts.Texts(), QStringList{"Selected information copied to the clipboard."});
        std::string expected;
        for (int row : {0, 2}) {
            const tagZRK_CLS_FILE* f = ZRK_ClsFilesDlg::RecordOf(dialog.GetFilesView()->topLevelItem(row));
            char when[64], tail[128];
            ZRK_FormatAbsTime(f->fileDate.modificationTime, when, sizeof when);
            snprintf(tail, sizeof tail, "\t%" PRIu64 "\t%.4f\n", f->size, f->size * 100.0 / 33000);
            expected += std::string(when) + "\t" + (f->userName ? f->userName : "NA") + "\t" + f->fileName + tail;
        }
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    });
}

namespace
{

using WPQ_SqlTestKit::Backend;

// Answers the table-name entry with name.
void AnswerTableName(const QString& name)
{
    guitest::WhenOpened([name](QWidget* top) {
        auto* entry = qobject_cast<ZRK_EntryDlg*>(top);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->windowTitle(), "Enter SQL Database Table Name");
        entry->GetEntry(0)->setText(name);
        guitest::Ok(entry)->click();
    });
}

// The rows of a table: file name, owner, size, share and the digits of the
// creation time, by id.
std::vector<std::string> TableRows(const std::string& source, const char* table)
{
    ZRK_SqlInterface db;
    char err[1024] = "";
    EXPECT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    ZRK_SqlStatement query(&db);
    std::vector<std::string> rows;
    if (!query.ExecuteDirect(
            (std::string("SELECT fname, uname, size, spercent, cdt FROM ") + table + " ORDER BY id").c_str()))
        return {"no table: " + std::string(db.GetLastError())};
    while (query.Fetch()) {
        std::string name, owner, when;
        int64_t size = 0;
        double share = 0;
        query.GetText(1, name);
        query.GetText(2, owner);
        query.GetI64(3, &size);
        query.GetDouble(4, &share);
        query.GetText(5, when);
        when.erase(std::remove_if(when.begin(), when.end(), [](char c) { return !isdigit(uint8_t(c)); }), when.end());
        char text[64];
        snprintf(text, sizeof text, "%.2f", share);
        rows.push_back(name + "|" + owner + "|" + std::to_string(size) + "|" + text + "|" + when.substr(0, 14));
    }
    return rows;
}

std::string ExpectedRow(const tagZRK_CLS_FILE* f)
{
    std::string when = WPQ_SqlTableExport::DateTime(f->fileDate.creationTime);
    when.erase(std::remove_if(when.begin(), when.end(), [](char c) { return !isdigit(uint8_t(c)); }), when.end());
    char share[64];
    snprintf(share, sizeof share, "%.2f", f->size * 100.0 / 33000);
    return std::string(f->fileName) + "|" + (f->userName ? f->userName : "NA") + "|" + std::to_string(f->size) + "|" +
           share + "|" + when;
}

class TopFilesDatabase : public ::testing::TestWithParam<Backend>
{
};

} // namespace

// Must show 4: the selected rows into a new table and then appended to it,
// quotes, semicolons and non-ASCII in names and owners stored as they are;
// a table name that is not plain is refused; an export that fails half way
// leaves nothing of itself and shows the database's reason.
TEST_P(TopFilesDatabase, ExportBindsEveryValueInOneTransaction)
{
    VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
    TopFiles t;
    std::string source = WPQ_SqlTestKit::DataSource(GetParam(), t.base);
    if (GetParam() == WPQ_SqlTestKit::kPostgres) source = WPQ_SqlTestKit::OwnPostgresDatabase(source);
    {
        // A table of an earlier run of this test goes first.
        ZRK_SqlInterface db;
        char err[1024];
        ASSERT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
        for (const char* table : {"top_files", "checked", "fresh"})
            if (db.IsTableExists(table)) db.ExecuteDirect((std::string("DROP TABLE ") + table).c_str());
        // A table that takes only files above 6000 bytes.
        ASSERT_TRUE(db.ExecuteDirect("CREATE TABLE checked ( id INTEGER PRIMARY KEY, fname VARCHAR(4096), uname "
                                     "VARCHAR(64), cdt VARCHAR(64), mdt VARCHAR(64), adt VARCHAR(64), size BIGINT "
                                     "CHECK (size > 6000), spercent FLOAT )"))
            << db.GetLastError();
    }
    const std::vector<tagZRK_CLS_FILE*> files = t.Records();
    ZRK_ClsFilesDlg dialog(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &t.list);
    Show(dialog, [&] {
        guitest::PromptRecorder prompts;
        auto exportRows = [&] { QMetaObject::invokeMethod(&dialog, "ExportToDatabase"); };
        dialog.GetFilesView()->clearSelection();
        exportRows();
        SelectRows(dialog, {0, 1, 2, 3, 4});
        t.c.user.SetEnableOdbc(0);
        exportRows();
        t.c.user.SetEnableOdbc(1);
        t.c.user.SetOdbcDataSource("Driver=No Such Driver;Database=x");
        exportRows();
        ASSERT_EQ(prompts.prompts.size(), 3u);
        EXPECT_EQ(prompts.prompts[0].text, "Select one or more files to export.");
        EXPECT_EQ(prompts.prompts[1].text, "In order to enable database export, open the 'Options' dialog\n"
                                           "and specify a valid ODBC data source, user name and password.");
        EXPECT_TRUE(prompts.prompts[2].text.startsWith("Unable to connect to the specified ODBC data source.\n"));
        EXPECT_GT(prompts.prompts[2].text.size(), 60) << "with the driver's reason";
        t.c.user.SetOdbcDataSource(source.c_str());

        // Quotes and semicolons in a table name: refused, nothing made.
        prompts.prompts.clear();
        AnswerTableName("top_files'; DROP TABLE checked;--");
        exportRows();
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_TRUE(prompts.prompts[0].text.startsWith("Invalid SQL database table name."));

        prompts.prompts.clear();
        AnswerTableName("top_files");
        exportRows();
        EXPECT_EQ(prompts.Texts(), QStringList{"5 Files Exported to the SQL Database"});
        std::vector<std::string> expected;
        for (const tagZRK_CLS_FILE* f : files)
            expected.push_back(ExpectedRow(f));
        EXPECT_EQ(TableRows(source, "top_files"), expected);
        EXPECT_EQ(TableRows(source, "checked").size(), 0u) << "the refused name reached nothing";

        // An existing table takes the new rows after its own.
        prompts.prompts.clear();
        SelectRows(dialog, {1});
        AnswerTableName("top_files");
        exportRows();
        EXPECT_EQ(prompts.Texts(), QStringList{"1 File Exported to the SQL Database"});
        expected.push_back(ExpectedRow(files[1]));
        EXPECT_EQ(TableRows(source, "top_files"), expected);

        // The fourth row breaks the table's rule: none of the five stays.
        prompts.prompts.clear();
        SelectRows(dialog, {0, 1, 2, 3, 4});
        AnswerTableName("checked");
        exportRows();
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(prompts.prompts[0].text.startsWith("Error executing SQL statement.\n"));
        EXPECT_TRUE(prompts.prompts[0].text.contains("CHECK", Qt::CaseInsensitive) ||
                    prompts.prompts[0].text.contains("check", Qt::CaseInsensitive))
            << prompts.prompts[0].text.toStdString();
        EXPECT_EQ(TableRows(source, "checked").size(), 0u) << "no half export";
    });

    if (GetParam() != WPQ_SqlTestKit::kPostgres) return;
    // An owner longer than its column: the new table goes with the export.
    TopFiles longOwner(5, 1, "an-owner-whose-name-is-longer-than-the-sixty-four-bytes-of-its-column");
    longOwner.c.user.SetEnableOdbc(1);
    longOwner.c.user.SetOdbcDataSource(source.c_str());
    ZRK_ClsFilesDlg failing(nullptr, &longOwner.c.config, &longOwner.c.user, nullptr, &longOwner.pixmaps,
                            &longOwner.list);
    Show(failing, [&] {
        guitest::PromptRecorder prompts;
        SelectRows(failing, {0, 1, 2, 3, 4});
        AnswerTableName("fresh");
        QMetaObject::invokeMethod(&failing, "ExportToDatabase");
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_TRUE(prompts.prompts[0].text.contains("too long")) << prompts.prompts[0].text.toStdString();
        ZRK_SqlInterface db;
        char err[1024];
        ASSERT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
        EXPECT_EQ(db.IsTableExists("fresh"), 0) << "no half table";
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, TopFilesDatabase,
                         ::testing::Values(WPQ_SqlTestKit::kSqlite, WPQ_SqlTestKit::kPostgres),
                         WPQ_SqlTestKit::BackendName);

namespace
{

// Runs slot on the selected rows; options answers the operation's option
// dialog (the process dialog is closed once the run has ended).
void RunAction(ZRK_ClsFilesDlg& d, const char* slot, const std::function<void(QDialog*)>& options,
               const std::function<void(ZRK_ProcessDlg*)>& check = nullptr)
{
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<QDialog*>(top);
        ASSERT_NE(dialog, nullptr);
        WhenProcessEnds(check);
        options(dialog);
    });
    QMetaObject::invokeMethod(&d, slot);
}

int RowOfFile(ZRK_ClsFilesDlg& d, const std::string& path)
{
    std::vector<std::string> names = ListedNames(d);
    auto found = std::find(names.begin(), names.end(), path);
    EXPECT_NE(found, names.end()) << path;
    return int(found - names.begin());
}

} // namespace

// Must show (faults): copy, move, their compressed forms and delete through
// the real managers; the rows of the files that are gone go, and only
// those: a file the delete could not remove stays listed and the process
// dialog names it. The menus, the properties and the desktop's opener.
TEST(Screens, TopFilesActionsRemoveExactlyTheFilesGone)
{
    TopFiles t;
    const std::string target = t.base + "/target";
    std::filesystem::create_directories(target);
    ASSERT_EQ(chown((t.root + "/docs").c_str(), 65534, 65534), 0);
    const std::string big = t.root + "/big.iso", quoted = t.root + "/" + kQuoted, accented = t.root + "/" + kAccented;
    const std::string a = t.root + "/docs/a.txt", b = t.root + "/docs/b.txt";
    guitest::OpenerRecorder opener(t.base + "/opener");
    ZRK_ClsFilesDlg dialog(nullptr, &t.c.config, &t.c.user, nullptr, &t.pixmaps, &t.list);
    Show(dialog, [&] {
        guitest::PromptRecorder prompts;
        dialog.GetFilesView()->clearSelection();
        dialog.GetButton("Copy")->click();
        QMetaObject::invokeMethod(&dialog, "MoveFilesGZip");
        dialog.GetButton("Delete")->click();
        EXPECT_EQ(prompts.Texts(),
                  (QStringList{"Select one or more files to Copy.", "Select one or more files to Compressed Move.",
                               "Select one or more files to delete."}));

        // The context menu.
        QStringList entries;
        SelectRows(dialog, {RowOfFile(dialog, big)});
        guitest::WhenOpened([&](QWidget* top) {
            for (QAction* action : static_cast<QMenu*>(top)->actions())
                entries << (action->isSeparator() ? QString("-") : action->text());
            guitest::Shoot(top, "top_files_menu");
            top->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), dialog.mapToGlobal(QPoint(60, 40)));
        QApplication::sendEvent(dialog.GetFilesView()->viewport(), &event);
        EXPECT_EQ(entries,
                  (QStringList{"Open File With ...", "Open Location in File Manager ...", "-",
                               "Export To SQL Database ...", "Copy To Clipboard", "-", "Copy To Directory ...",
                               "Move To Directory ...", "-", "Compress and Copy To ...", "Compress and Move To ...",
                               "-", "Delete Files ...", "-", "File Properties ..."}));

        // Properties by double click; the desktop opens the file and its folder.
        guitest::WhenOpened([&](QWidget* top) {
            auto* properties = qobject_cast<ZRK_FilePropDlg*>(top);
            ASSERT_NE(properties, nullptr);
            EXPECT_EQ(properties->GetValue("Location").toStdString(), t.root);
            properties->reject();
        });
        emit dialog.GetFilesView()->itemDoubleClicked(dialog.GetFilesView()->currentItem(), 1);
        QMetaObject::invokeMethod(&dialog, "OpenFileWith");
        EXPECT_EQ(opener.Next(), "--ask\n" + big + "\n");
        QMetaObject::invokeMethod(&dialog, "OpenFileLocation");
        EXPECT_EQ(opener.Next(), t.root + "\n");

        // Copy and compressed copy: every row stays.
        SelectRows(dialog, {RowOfFile(dialog, big)});
        RunAction(dialog, "CopyFiles", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Copy");
            static_cast<ZRK_CopyDlg*>(d)->GetDestination()->SetPath(QString::fromStdString(target));
            guitest::Ok(d)->click();
        });
        EXPECT_TRUE(std::filesystem::exists(target + "/big.iso"));
        EXPECT_EQ(ListedNames(dialog).size(), 5u);
        EXPECT_TRUE(dialog.GetFilesView()->selectedItems().isEmpty());
        SelectRows(dialog, {RowOfFile(dialog, accented)});
        RunAction(dialog, "CopyFilesGZip", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Compressed Copy");
            static_cast<ZRK_CopyDlg*>(d)->GetDestination()->SetPath(QString::fromStdString(target + "/zips"));
            std::filesystem::create_directories(target + "/zips");
            guitest::Ok(d)->click();
        });
        EXPECT_TRUE(std::filesystem::exists(accented));
        EXPECT_EQ(ListedNames(dialog).size(), 5u);

        // Move and compressed move: the moved files' rows go.
        SelectRows(dialog, {RowOfFile(dialog, accented)});
        RunAction(dialog, "MoveFiles", [&](QDialog* d) {
            static_cast<ZRK_CopyDlg*>(d)->GetDestination()->SetPath(QString::fromStdString(target));
            guitest::Ok(d)->click();
        });
        EXPECT_FALSE(std::filesystem::exists(accented));
        EXPECT_TRUE(std::filesystem::exists(target + "/" + kAccented));
        SelectRows(dialog, {RowOfFile(dialog, big)});
        RunAction(dialog, "MoveFilesGZip", [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Compressed Move");
            static_cast<ZRK_CopyDlg*>(d)->GetDestination()->SetPath(QString::fromStdString(target + "/zips"));
            guitest::Ok(d)->click();
        });
        EXPECT_FALSE(std::filesystem::exists(big));
        EXPECT_EQ(ListedNames(dialog), (std::vector<std::string>{quoted, b, a}));

        // A delete as an account that may empty docs/ but not top/: the file
        // it could not delete keeps its row, and the process dialog says why.
        SelectRows(dialog, {0, 1});
        ASSERT_EQ(setegid(65534), 0);
        ASSERT_EQ(seteuid(65534), 0);
        QStringList failures;
        RunAction(
            dialog, "DeleteFiles", [](QDialog* d) { guitest::Ok(d)->click(); },
            [&](ZRK_ProcessDlg* process) { failures = ProcessErrors(process); });
        ASSERT_EQ(seteuid(0), 0);
        ASSERT_EQ(setegid(0), 0);
        EXPECT_TRUE(std::filesystem::exists(quoted));
        EXPECT_FALSE(std::filesystem::exists(b));
        EXPECT_TRUE(failures.contains(QString::fromStdString(quoted))) << failures.join("|").toStdString();
        EXPECT_EQ(ListedNames(dialog), (std::vector<std::string>{quoted, a}));

        // A file that is gone is not opened.
        prompts.prompts.clear();
        std::filesystem::remove(a);
        SelectRows(dialog, {RowOfFile(dialog, a)});
        QMetaObject::invokeMethod(&dialog, "OpenFileWith");
        EXPECT_EQ(prompts.Texts(), QStringList{"The selected file does not exist."});
        guitest::Shoot(&dialog, "top_files_after_actions");
    });
}
