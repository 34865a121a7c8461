/*
 * Stores a classification report in SQL tables and rebuilds it from them. SaveReport opens a
 * transaction and writes the report's row, its users in a table of their own, its directory paths,
 * and then the results tree with its files through SaveWalk. LoadReport reads in the same order:
 * the row restores the counters, the node rows create groups and classes, and the file rows fill
 * the pools of those classes. Names and other report texts pass through Encode when written and
 * Decode when read. Both directions depend on matching column orders.
 */
#include "sql/WPQ_SqlReportStore.h"

#include "ZRK_SqlStatement.h"
#include "ZRK_String.h"
#include "report/ZRK_ClsReport.h"
#include "sql/WPQ_SqlBatchInsert.h"
#include "sql/WPQ_SqlText.h"
#include "sql/ZRK_SqlManager.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using WPQ_SqlText::Decode;
using WPQ_SqlText::Encode;

// The order is a contract: InsertReportRow binds its values in this order and LoadRow reads them
// back by the same list with a running column number. A new column has to be added at the same
// place in all three.
const char* const kReportInsertColumns =
    "report_type, report_status, abs_time, report_date, report_time, host_name, user_name, report_title, label, "
    "input_signature, input_description, command_name, plugin_name, comment_text, total_dirs, total_files, "
    "total_space, processed_dirs, processed_files, processed_space, excluded_dirs, excluded_files, "
    "excluded_space, process_time, files_per_sec, sorting_mode, export_levels, files_per_class, show_users, "
    "module_name, module_files, module_space, module_filter_files, module_filter_space, export_group, extras";
// Must equal the number of names above, because it sets how many markers the INSERT gets, and
// InsertReportRow binds exactly that many values.
const uint32_t kReportInsertCount = 36;
// node_kind is 0 for a group, 1 for a class and 2 for the module's own row. The next_ columns hold
// the id counters of a node's two lists, and has_files tells a class with an empty file pool from
// one without a pool.
const char* const kNodeInsertColumns =
    "report_id, node_id, parent_id, node_kind, item_id, item_name, node_name, node_number, file_count, "
    "total_size, filter_files, filter_space, next_group_id, next_class_id, has_files";
// seq is the position of the file in its class's pool; LoadReport sorts by it, so the pool is
// refilled in the saved order.
const char* const kFileInsertColumns = "report_id, node_id, seq, file_name, dir_id, user_id, attributes, filtered, "
                                       "file_size, creation_time, modification_time, access_time";
const char* const kUserInsertColumns = "item_id, item_name, user_name, user_id, total_files, total_space";

// Two lowercase digits per byte, high half first: 0xA7 becomes "a7". This lets a binary image
// travel in a text column.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Strict inverse of Hex: an odd length, an uppercase digit or any other character refuses the
// text. For "a7" v goes 10, then 10 * 16 + 7 = 167. On refusal out may already be resized and
// partly filled.
bool Unhex(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2) return false;
    out.resize(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[2 * i + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out[i] = uint8_t(v);
    }
    return true;
}

// What the tables have no columns for: the results object, the inputs and the
// counters of the lists, kept as one configuration-object image.
int BuildExtras(ZRK_ClsReport* report, std::string& out)
{
    ZRK_ConfigObj extras("ReportExtras");
    ZRK_ConfigObj* results = extras.AddConfigObj("Results");
    // A copy goes into the image, so the report's own results object is left as it is.
    if (!results || !results->CopyFrom(report->GetResults())) return 0;
    ZRK_ConfigObj* inputs = extras.AddConfigObj("Inputs");
    if (!inputs) return 0;
    inputs->AddField("NextId", report->GetInputs()->GetNextItemId(), 0);
    for (auto* item = report->GetInputs()->GetHead(); item; item = item->GetNext()) {
        // Every input is added under the same name "Input", so RestoreExtras finds them by index
        // and not by name, in the order of the list.
        ZRK_ConfigObj* input = inputs->AddConfigObj("Input");
        if (!input) return 0;
        input->AddField("Id", item->GetId(), 0);
        input->AddField("Value", item->GetValue(), 0);
        // An input without a name gets no Name field at all, which lets the load tell a missing
        // name from an empty one.
        if (item->GetName()) input->AddFieldData("Name", item->GetName(), uint32_t(strlen(item->GetName())), 0);
    }
    extras.AddField("UsersNextId", report->GetUserList()->GetNextItemId(), 0);
    extras.AddField("UsersReportId", report->GetUserList()->GetReportId(), 0);
    std::vector<uint8_t> image;
    uint32_t err = 0;
    if (!extras.SaveToBuffer(image, &err)) return 0;
    out = Hex(image);
    return 1;
}

int RestoreExtras(ZRK_ClsReport* report, const std::string& text)
{
    std::vector<uint8_t> image;
    ZRK_ConfigObj extras;
    uint32_t err = 0;
    // Nothing in the report has changed up to here, so a damaged image is refused before any of it
    // is applied.
    if (!Unhex(text, image) || !extras.LoadFromBuffer(image.data(), image.size(), &err)) return 0;
    ZRK_ConfigObj* results = extras.GetConfigObj("Results");
    if (!results) return 0;
    // The report's results object keeps its own name; only the contents move.
    std::string name = report->GetResults()->GetName() ? report->GetResults()->GetName() : "";
    if (!report->GetResults()->CopyFrom(results)) return 0;
    report->GetResults()->SetName(name.c_str());
    if (ZRK_ConfigObj* inputs = extras.GetConfigObj("Inputs")) {
        for (uint32_t i = 0; i < inputs->GetFieldCount(); ++i) {
            ZRK_Field* field = nullptr;
            // The index also runs over plain fields such as NextId; those are no objects and are
            // skipped.
            if (!inputs->GetFieldByIndex(i, &field) || !field->AsConfigObj()) continue;
            ZRK_ConfigObj* input = field->AsConfigObj();
            uint32_t id = 0, value = 0;
            input->GetField("Id", &id);
            input->GetField("Value", &value);
            const char* data = nullptr;
            uint32_t length = 0;
            std::string name;
            bool named = input->GetFieldData("Name", &data, &length);
            if (named) name.assign(data, length);
            // Items go to the tail with their saved ids, so both order and ids survive. The list
            // is expected to be empty beforehand; LoadReport clears the report first.
            if (!report->GetInputs()->AddItemToTail(value, named ? name.c_str() : nullptr, id)) return 0;
        }
        // The counter is set after the items, so the stored value stands whatever the additions
        // did to it. An image without the field leaves the list's counter alone.
        uint32_t next = 0;
        if (inputs->GetField("NextId", &next)) report->GetInputs()->SetNextItemId(next);
    }
    uint32_t value = 0;
    if (extras.GetField("UsersNextId", &value)) report->GetUserList()->SetNextItemId(value);
    if (extras.GetField("UsersReportId", &value)) report->GetUserList()->SetReportId(value);
    return 1;
}

// Walks the results tree depth first and feeds two batches, one of nodes and one of files. Nodes
// are numbered from 1 before their children are visited, with 0 kept for the module. With group A
// holding subgroup B and class C, and a class D beside A, the numbers are A 1, B 2, C 3, D 4. A
// parent thus has a smaller number than its children, and LoadReport relies on that. The batches
// fill separately, so a file's row may reach the server before the row of its class.
struct SaveWalk {
    ZRK_SqlManager* db;
    uint32_t reportId;
    uint32_t levels;
    uint32_t filesPerClass;
    WPQ_SqlBatchInsert* nodes;
    WPQ_SqlBatchInsert* files;
    const WPQ_SqlReportStore::Progress* progress;
    uint64_t filesDone = 0;
    uint64_t filesTotal = 1;
    uint32_t nextNode = 1;
    bool stopped = false;

    // Writes the class's row, then the rows of its files. The values must follow
    // kNodeInsertColumns one by one, because the batch knows only positions, not column names.
    int Class(ZRK_ListItem<ZRK_ClsResultsClass*>* item, uint32_t parent)
    {
        ZRK_ClsResultsClass* c = item->GetValue();
        uint32_t node = nextNode++;
        nodes->Int(reportId);
        nodes->Int(node);
        nodes->Int(parent);
        nodes->Int(1);
        nodes->Int(item->GetId());
        // Passing a null pointer stores NULL for a missing name. The temporary from Encode lives
        // until the end of the statement, so its c_str() is valid during the call.
        nodes->Text(item->GetName() ? Encode(item->GetName()).c_str() : nullptr);
        nodes->Text(c->GetClassName() ? Encode(c->GetClassName()).c_str() : nullptr);
        nodes->Int(c->GetClassId());
        nodes->Int(c->GetFileCount());
        nodes->Int(int64_t(c->GetTotalSize()));
        nodes->Int(c->GetFilterFiles());
        nodes->Int(int64_t(c->GetFilterSpace()));
        nodes->Int(0);
        nodes->Int(0);
        nodes->Int(c->GetFilePool() ? 1 : 0);
        if (!nodes->EndRow()) return 0;
        ZRK_FilePoolEx* pool = c->GetFilePool();
        if (!pool) return 1;
        uint32_t count = pool->GetFileCount();
        // filesPerClass caps the file rows only; the class's row above keeps its full counts. With
        // 5000 files in the pool and a cap of 100, the rows 0 to 99 are written; a cap of 0 writes
        // none.
        if (filesPerClass < count) count = filesPerClass;
        for (uint32_t n = 0; n < count; ++n) {
            tagWPQ_FILE_EX* e = nullptr;
            if (!pool->GetFileItem(n, &e) || !e) return 0;
            files->Int(reportId);
            files->Int(node);
            files->Int(n);
            files->Text(Encode(e->fileName));
            files->Int(e->dirId);
            files->Int(e->userId);
            files->Int(e->attributes);
            files->Int(e->filtered);
            files->Int(int64_t(e->size));
            files->Int(int64_t(e->fileDate.creationTime));
            files->Int(int64_t(e->fileDate.modificationTime));
            files->Int(int64_t(e->fileDate.lastAccessTime));
            if (!files->EndRow()) return 0;
            // Reports once per 4096 files, on a scale from 5 up to at most 94. With filesTotal
            // 20001, the call at 8192 files passes 5 + 8192 * 90 / 20001 = 5 + 36 = 41. A false
            // answer stops the save: the 0 returned here runs up through the recursion, and
            // SaveReport rolls back.
            if ((++filesDone & 4095) == 0 && progress && *progress &&
                !(*progress)(uint32_t(5 + filesDone * 90 / filesTotal))) {
                stopped = true;
                db->SetLastError("the save was stopped");
                return 0;
            }
        }
        return 1;
    }

    int Group(ZRK_ListItem<ZRK_ClsResultsGroup*>* item, uint32_t parent, uint32_t depth)
    {
        ZRK_ClsResultsGroup* g = item->GetValue();
        uint32_t node = nextNode++;
        nodes->Int(reportId);
        nodes->Int(node);
        nodes->Int(parent);
        nodes->Int(0);
        nodes->Int(item->GetId());
        nodes->Text(item->GetName() ? Encode(item->GetName()).c_str() : nullptr);
        nodes->Text(Encode(g->GetGroupName()));
        nodes->Int(g->GetGroupId());
        nodes->Int(g->GetFileCount());
        nodes->Int(int64_t(g->GetTotalSize()));
        nodes->Int(g->GetFilterFiles());
        nodes->Int(int64_t(g->GetFilterSpace()));
        // The id counters of both lists are saved with the group, so that LoadReport can put them
        // back instead of deriving them from the items.
        nodes->Int(g->GetGroupList()->GetNextItemId());
        nodes->Int(g->GetClassList()->GetNextItemId());
        nodes->Int(0);
        if (!nodes->EndRow()) return 0;
        return Lists(g->GetGroupList(), g->GetClassList(), node, depth + 1);
    }

    int Lists(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes, uint32_t parent,
              uint32_t depth)
    {
        // levels 0 means no limit. The module's lists are depth 1, so levels 1 writes the module's
        // direct groups and classes and stops below them. Skipping is a success, and a group at
        // the limit still has its row with its totals.
        if (levels && depth > levels) return 1;
        // Groups go before classes, and each in list order. As nodes are numbered on the way, this
        // order is also the one in which a load attaches them.
        for (auto* i = groups->GetHead(); i; i = i->GetNext())
            if (!Group(i, parent, depth)) return 0;
        for (auto* i = classes->GetHead(); i; i = i->GetNext())
            if (!Class(i, parent)) return 0;
        return 1;
    }
};

// Inserts the report's row with one marker per column and hands back the id that the database gave
// it. The other tables are keyed by that id, so this has to run before they are written.
int InsertReportRow(ZRK_SqlManager* db, ZRK_ClsReport* r, uint32_t levels, uint32_t filesPerClass,
                    const std::string& extras, uint32_t* id)
{
    char table[160];
    if (!db->QuoteName(ZRK_SQL_TABLE_REPORTS, table, sizeof table)) return 0;
    std::string sql = std::string("INSERT INTO ") + table + " (" + kReportInsertColumns + ") VALUES (";
    for (uint32_t i = 0; i < kReportInsertCount; ++i)
        sql += i ? ", ?" : "?";
    sql += ")";
    // PostgreSQL returns the new id as a result row of the INSERT itself; the other servers are
    // asked for it by a second statement.
    bool returning = db->GetServerType() == ZRK_SQL_SERVER_POSTGRESQL;
    if (returning) sql += " RETURNING id";
    ZRK_SqlStatement st(db);
    if (!st.Prepare(sql.c_str())) return 0;
    char group[4096] = "";
    if (r->GetExportGroup()) r->GetExportGroup()->BuildFullGroupId(group, sizeof group, nullptr);
    ZRK_ClsResultsModule* m = r->GetResultsModule();
    // Bind positions start at 1 and n moves on with every call, so the order of the calls below is
    // the order of kReportInsertColumns.
    uint16_t n = 1;
    st.BindU32(n++, r->GetType());
    st.BindU32(n++, 1);
    st.BindU64(n++, r->GetAbsTime());
    for (const char* text :
         {r->GetDate(), r->GetTime(), r->GetHostName(), r->GetUserName(),
          static_cast<const ZRK_ClsReport*>(r)->GetReportTitle(), r->GetLabel(), r->GetInputSignature(),
          r->GetInputDescription(), r->GetCommandName(), r->GetPluginName(), r->GetComment()})
        st.BindText(n++, Encode(text));
    // The 32-bit counters are widened so that the ten values share one type and can be bound in
    // one loop, from total_dirs to process_time.
    for (uint64_t v :
         {uint64_t(r->GetTotalDirs()), uint64_t(r->GetTotalFiles()), r->GetTotalSpace(),
          uint64_t(r->GetProcessedDirs()), uint64_t(r->GetProcessedFiles()), r->GetProcessedSpace(),
          uint64_t(r->GetExcludedDirs()), uint64_t(r->GetExcludedFiles()), r->GetExcludedSpace(), r->GetProcessTime()})
        st.BindU64(n++, v);
    st.BindDouble(n++, r->GetFilesPerSec());
    st.BindU32(n++, r->GetSortingMode());
    st.BindU32(n++, r->GetExportLevels());
    st.BindU32(n++, r->GetFilesPerClass());
    st.BindI64(n++, r->GetShowUsers());
    st.BindText(n++, Encode(m->GetModuleName()));
    st.BindU64(n++, m->GetTotalFiles());
    st.BindU64(n++, m->GetTotalSpace());
    st.BindU64(n++, m->GetFilterFiles());
    st.BindU64(n++, m->GetFilterSpace());
    // The group id and the extras are bound without Encode, and LoadRow reads both without Decode;
    // the two sides must stay alike.
    st.BindText(n++, group);
    st.BindText(n++, extras);
    if (!st.Execute()) return 0;
    int64_t newId = 0;
    if (returning) {
        if (!st.Fetch() || !st.GetI64(1, &newId)) return 0;
    } else {
        // SQLite and MySQL answer with the last insert made on this connection, so no other insert
        // may be placed between the one above and this query.
        const char* lastId = db->GetServerType() == ZRK_SQL_SERVER_SQLITE  ? "SELECT last_insert_rowid()"
                             : db->GetServerType() == ZRK_SQL_SERVER_MYSQL ? "SELECT LAST_INSERT_ID()"
                                                                           : "SELECT CAST(SCOPE_IDENTITY() AS BIGINT)";
        ZRK_SqlStatement last(db);
        if (!last.ExecuteSql(lastId) || !last.Fetch() || !last.GetI64(1, &newId)) return 0;
    }
    // Ids are kept in 32 bits, and 0xFFFFFFFF is the value m_storedId holds when there is none.
    // Accepted ids therefore run from 1 to 0xFFFFFFFE.
    if (newId <= 0 || newId > int64_t(0xFFFFFFFE)) {
        db->SetLastError("the database gave the report an id out of range");
        return 0;
    }
    *id = uint32_t(newId);
    return 1;
}

// Counts the files of every pool in the tree, whatever levels and filesPerClass will leave out.
// For a limited save it is an upper bound, which keeps the progress figure from passing its top.
uint64_t CountFiles(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes)
{
    uint64_t n = 0;
    for (auto* i = classes->GetHead(); i; i = i->GetNext())
        if (i->GetValue()->GetFilePool()) n += i->GetValue()->GetFilePool()->GetFileCount();
    for (auto* i = groups->GetHead(); i; i = i->GetNext())
        n += CountFiles(i->GetValue()->GetGroupList(), i->GetValue()->GetClassList());
    return n;
}
} // namespace

// A report is known by its type, time, host, label and input signature together; a report that
// matches in all five is a copy.
int WPQ_SqlReportStore::FindStored(ZRK_ClsReport* report, uint32_t* id)
{
    return m_manager->IsReportExists(report->GetType(), report->GetAbsTime(), report->GetHostName(), report->GetLabel(),
                                     report->GetInputSignature(), id);
}

// Fetches only the first row, which is the newest matching report; among equal times the higher id
// wins. A null host or signature is searched as empty text. 0 also stands for no match.
int WPQ_SqlReportStore::FindLastReport(const char* host, const char* inputSignature, WPQ_ReportTotals* totals)
{
    ZRK_SqlManager* db = m_manager;
    if (!db || !db->IsConnected()) {
        if (db) db->SetLastError("not connected");
        return 0;
    }
    char sql[512];
    if (!db->FormatSqlString(
            sql, sizeof sql,
            "SELECT total_dirs, total_files, processed_files, excluded_files FROM {0} WHERE "
            "report_type = ? AND host_name = ? AND input_signature = ? ORDER BY abs_time DESC, id DESC",
            ZRK_SQL_TABLE_REPORTS))
        return 0;
    ZRK_SqlStatement st(db);
    if (!st.Prepare(sql) || !st.BindU32(1, ZRK_SQL_REPORT_TYPE_CLASSIFICATION) ||
        !st.BindText(2, Encode(host ? host : "")) || !st.BindText(3, Encode(inputSignature ? inputSignature : "")) ||
        !st.Execute() || !st.Fetch())
        return 0;
    uint64_t dirs = 0, files = 0, processed = 0, excluded = 0;
    // totals is touched only after all four values have been read, so a failure leaves the
    // caller's object as it was.
    if (!st.GetU64(1, &dirs) || !st.GetU64(2, &files) || !st.GetU64(3, &processed) || !st.GetU64(4, &excluded))
        return 0;
    *totals = WPQ_ReportTotals();
    totals->SetTotalDirs(uint32_t(dirs));
    totals->SetTotalFiles(uint32_t(files));
    totals->SetProcessedFiles(uint32_t(processed));
    totals->SetExcludedFiles(uint32_t(excluded));
    return 1;
}

// Writes the whole report or reports 0. levels and filesPerClass limit how much of the tree is
// written, not the totals in the rows. When the cause of a failure is that the report is already
// stored, m_alreadyStored is set and m_storedId comes from the lookup.
int WPQ_SqlReportStore::SaveReport(ZRK_ClsReport* report, uint32_t levels, uint32_t filesPerClass, uint32_t* id,
                                   const Progress& progress)
{
    ZRK_SqlManager* db = m_manager;
    if (!db || !db->IsConnected() || !report) {
        if (db) db->SetLastError("not connected");
        return 0;
    }
    // Built before the transaction starts, so that a failure here needs no rollback.
    std::string extras;
    if (!BuildExtras(report, extras)) {
        db->SetLastError("cannot build the report's extra data");
        return 0;
    }
    m_alreadyStored = 0;
    m_storedId = 0xFFFFFFFF;
    // Without the identity index the database cannot refuse a copy itself.
    if (!db->HasReportIndexes() && FindStored(report, &m_storedId)) {
        m_alreadyStored = 1;
        db->SetLastError("This report is already in the database.");
        return 0;
    }
    if (!db->BeginTransaction()) return 0;
    // The reason is saved around the rollback, which may set an error of its own on the same
    // manager. The result is always 0, so that a caller can write return fail().
    auto fail = [&]() {
        std::string why = db->GetLastError();
        db->Rollback();
        db->SetLastError(why.c_str());
        return 0;
    };
    uint32_t reportId = 0;
    // The report's row comes first: a copy of a stored report fails here on
    // the identity index (after the save that holds it has ended), before
    // anything else is written.
    if (!InsertReportRow(db, report, levels, filesPerClass, extras, &reportId)) {
        // The rollback must come before the lookup below: after a failed statement PostgreSQL
        // refuses further queries until the transaction has ended.
        fail();
        std::string why = db->GetLastError();
        // The insert can fail for many reasons, so a copy is confirmed by searching for it.
        // Otherwise the first error is put back, because the lookup may have replaced it.
        if (FindStored(report, &m_storedId)) {
            m_alreadyStored = 1;
            db->SetLastError("This report is already in the database.");
        } else {
            db->SetLastError(why.c_str());
        }
        return 0;
    }
    if (progress && !progress(5)) {
        db->SetLastError("the save was stopped");
        return fail();
    }

    char users[64], quoted[160];
    // Each report has a users table of its own, named from its id, which is why the report's row
    // and its id have to exist first.
    if (!ZRK_SqlManager::BuildUsersTableName(reportId, users, sizeof users) ||
        !db->CreateTable(users, ZRK_SQL_TABLE_USERS) || !db->QuoteName(users, quoted, sizeof quoted))
        return fail();
    {
        WPQ_SqlBatchInsert rows(db, quoted, kUserInsertColumns, 6, 50);
        for (auto* i = report->GetUserList()->GetHead(); i; i = i->GetNext()) {
            ZRK_UserInfo* u = i->GetValue();
            rows.Int(i->GetId());
            rows.Text(i->GetName() ? Encode(i->GetName()).c_str() : nullptr);
            rows.Text(Encode(u->GetUserName()));
            rows.Int(u->GetUserId());
            rows.Int(u->GetTotalFiles());
            rows.Int(int64_t(u->GetTotalSpace()));
            if (!rows.EndRow()) return fail();
        }
        // Finish writes the last, partly filled batch. Without it the rows since the last full
        // batch would be lost with no error.
        if (!rows.Finish()) return fail();
    }
    if (!db->QuoteName(ZRK_SQL_TABLE_PATHS, quoted, sizeof quoted)) return fail();
    {
        WPQ_SqlBatchInsert rows(db, quoted, "report_id, path_id, path", 3, 100);
        WPQ_PathHash* paths = report->GetPathHash();
        for (uint32_t p = 0; p < paths->GetNextPathId() && p != 0xFFFFFFFF; ++p) {
            const char* path = paths->GetPath(p);
            // Ids without a path are passed over. The id is stored beside each path, so gaps in
            // the numbering survive a load.
            if (!path) continue;
            rows.Int(reportId);
            rows.Int(p);
            rows.Text(Encode(path));
            if (!rows.EndRow()) return fail();
        }
        if (!rows.Finish()) return fail();
    }
    if (progress && !progress(6)) {
        db->SetLastError("the save was stopped");
        return fail();
    }
    char nodesTable[160], filesTable[160];
    if (!db->QuoteName(ZRK_SQL_TABLE_NODES, nodesTable, sizeof nodesTable) ||
        !db->QuoteName(ZRK_SQL_TABLE_FILES, filesTable, sizeof filesTable))
        return fail();
    // The column counts must match the column lists. In the form that binds single values, a full
    // batch here takes 15 * 50 = 750 markers and one of files 12 * 80 = 960; servers limit the
    // markers of a statement, so keep that in mind when raising the rows.
    WPQ_SqlBatchInsert nodes(db, nodesTable, kNodeInsertColumns, 15, 50);
    WPQ_SqlBatchInsert files(db, filesTable, kFileInsertColumns, 12, 80);
    ZRK_ClsResultsModule* m = report->GetResultsModule();
    SaveWalk walk{db, reportId, levels, filesPerClass, &nodes, &files, &progress};
    // The added 1 keeps the divisor of the progress figure above zero for a report without files.
    walk.filesTotal = CountFiles(m->GetGroupList(), m->GetClassList()) + 1;
    // Node 0 is the module: its lists' counters ride on a row of its own.
    nodes.Int(reportId);
    nodes.Int(0);
    nodes.Int(0);
    // Kind 2 marks this row for LoadReport, which takes only the two list counters from it and
    // creates no object.
    nodes.Int(2);
    nodes.Int(0);
    nodes.Text(nullptr);
    nodes.Text(nullptr);
    nodes.Int(0);
    nodes.Int(0);
    nodes.Int(0);
    nodes.Int(0);
    nodes.Int(0);
    nodes.Int(m->GetGroupList()->GetNextItemId());
    nodes.Int(m->GetClassList()->GetNextItemId());
    nodes.Int(0);
    if (!nodes.EndRow()) return fail();
    // Both batches have to be finished before the commit, as each can still hold rows that have
    // not been sent. The walk starts at parent 0, the module, and depth 1.
    if (!walk.Lists(m->GetGroupList(), m->GetClassList(), 0, 1) || !nodes.Finish() || !files.Finish()) return fail();
    if (!db->Commit()) return 0;
    // The id is handed out only after the commit, so the caller never gets the id of a report that
    // was rolled back.
    if (id) *id = reportId;
    // The report is stored by now, so the answer to this last call is ignored.
    if (progress) progress(100);
    return 1;
}

namespace
{
// What a loaded node row became. group is set for kind 0 and cls for any other; the objects belong
// to the report's tree, and this only points to them.
struct Node {
    uint32_t kind = 0;
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
};

// Reads the report's row into r and restores the extras. The export group's id is only handed back
// in group, because the tree it refers to does not exist yet.
int LoadRow(ZRK_SqlManager* db, uint32_t id, ZRK_ClsReport* r, std::string& group)
{
    char sql[2048];
    std::string pattern = std::string("SELECT ") + kReportInsertColumns + " FROM {0} WHERE id = ?";
    if (!db->FormatSqlString(sql, sizeof sql, pattern.c_str(), ZRK_SQL_TABLE_REPORTS)) return 0;
    ZRK_SqlStatement st(db);
    if (!st.Prepare(sql) || !st.BindU32(1, id) || !st.Execute()) return 0;
    if (!st.Fetch()) {
        // Fetch returns 0 both for no row and for an error; only in the first case is a message
        // set here, so a real database error is kept.
        if (!st.HasFailed()) db->SetLastError("no such report in the database");
        return 0;
    }
    // Both readers below advance c, so the calls must stay separate statements in the order of
    // kReportInsertColumns. Leaving one out would shift every later value by a column.
    uint16_t c = 1;
    uint32_t type = 0, status = 0;
    uint64_t u = 0;
    std::string text;
    auto readText = [&]() {
        st.GetText(c++, text);
        return Decode(text);
    };
    auto readU64 = [&]() {
        // Cleared before each read, so a read that stores nothing yields 0 and not the number of
        // the previous column.
        u = 0;
        st.GetU64(c++, &u);
        return u;
    };
    st.GetU32(c++, &type);
    st.GetU32(c++, &status);
    // Checked before the first setter, so a row of another report type changes nothing in r. The
    // status is read only to move past its column.
    if (type != ZRK_SQL_REPORT_TYPE_CLASSIFICATION) {
        db->SetLastError("the stored report is no classification report");
        return 0;
    }
    r->SetAbsTime(readU64());
    r->SetDate(readText().c_str());
    r->SetTime(readText().c_str());
    r->SetHostName(readText().c_str());
    r->SetUserName(readText().c_str());
    r->SetReportTitle(readText().c_str());
    r->SetLabel(readText().c_str());
    r->SetInputSignature(readText().c_str());
    r->SetInputDescription(readText().c_str());
    r->SetCommandName(readText().c_str());
    r->SetPluginName(readText().c_str());
    r->SetComment(readText().c_str());
    r->SetTotalDirs(uint32_t(readU64()));
    r->SetTotalFiles(uint32_t(readU64()));
    r->SetTotalSpace(readU64());
    r->SetProcessedDirs(uint32_t(readU64()));
    r->SetProcessedFiles(uint32_t(readU64()));
    r->SetProcessedSpace(readU64());
    r->SetExcludedDirs(uint32_t(readU64()));
    r->SetExcludedFiles(uint32_t(readU64()));
    r->SetExcludedSpace(readU64());
    r->SetProcessTime(readU64());
    double rate = 0;
    st.GetDouble(c++, &rate);
    r->SetFilesPerSec(rate);
    r->SetSortingMode(uint32_t(readU64()));
    r->SetExportLevels(uint32_t(readU64()));
    r->SetFilesPerClass(uint32_t(readU64()));
    r->SetShowUsers(int(readU64()));
    ZRK_ClsResultsModule* m = r->GetResultsModule();
    m->SetModuleName(readText().c_str());
    m->SetTotalFiles(uint32_t(readU64()));
    m->SetTotalSpace(readU64());
    m->SetFilterFiles(uint32_t(readU64()));
    m->SetFilterSpace(readU64());
    st.GetText(c++, group);
    std::string extras;
    st.GetText(c++, extras);
    // The reads above are not checked one by one; this asks once for all of them before the extras
    // are applied.
    if (st.HasFailed()) return 0;
    if (!RestoreExtras(r, extras)) {
        db->SetLastError("the report's extra data is damaged");
        return 0;
    }
    return 1;
}
} // namespace

// Replaces the contents of list with the users stored for the report. A failure while reading or
// adding the rows leaves the list empty, not half filled.
int WPQ_SqlReportStore::LoadUserList(uint32_t id, ZRK_UserList* list)
{
    ZRK_SqlManager* db = m_manager;
    if (!db || !db->IsConnected() || !list) {
        if (db) db->SetLastError("not connected");
        return 0;
    }
    // The list's id counter is the report's (restored with the row): keep it.
    uint32_t nextId = list->GetNextItemId();
    list->ClearAll();
    list->SetNextItemId(nextId);
    char users[64], sql[1024];
    ZRK_SqlStatement st(db);
    if (!ZRK_SqlManager::BuildUsersTableName(id, users, sizeof users) ||
        !db->FormatSqlString(sql, sizeof sql,
                             "SELECT item_id, item_name, user_name, user_id, total_files, total_space FROM {0} "
                             "ORDER BY item_id",
                             users) ||
        !st.ExecuteSql(sql))
        return 0;
    std::string itemName, userName;
    while (st.Fetch()) {
        uint32_t itemId = 0, userId = 0, files = 0;
        uint64_t space = 0;
        // Tells a NULL name from an empty one: text alone would look the same, but the list gets a
        // null pointer only for NULL.
        int noName = 0;
        st.GetU32(1, &itemId);
        st.GetText(2, itemName, &noName);
        st.GetText(3, userName);
        st.GetU32(4, &userId);
        st.GetU32(5, &files);
        st.GetU64(6, &space);
        ZRK_UserInfo* user = new ZRK_UserInfo(Decode(userName).c_str());
        user->SetUserId(userId);
        user->SetTotalFiles(files);
        user->SetTotalSpace(space);
        std::string name = Decode(itemName);
        // The list takes the user over only when the addition succeeds; until then it belongs to
        // this method and has to be deleted here.
        if (!list->AddItemToTail(user, noName ? nullptr : name.c_str(), itemId)) {
            delete user;
            list->ClearAll();
            db->SetLastError("cannot restore the report's users");
            return 0;
        }
    }
    // The loop ends alike on the last row and on an error, so this test keeps a list cut short
    // from passing as complete.
    if (st.HasFailed()) {
        list->ClearAll();
        return 0;
    }
    return 1;
}

// Rebuilds a stored report in the given object, whose old contents are dropped once the connection
// has been checked. After any later failure the report is cleared again, so the caller never sees
// half of one.
int WPQ_SqlReportStore::LoadReport(uint32_t id, ZRK_ClsReport* report, const Progress& progress)
{
    ZRK_SqlManager* db = m_manager;
    if (!db || !db->IsConnected() || !report) {
        if (db) db->SetLastError("not connected");
        return 0;
    }
    report->ClearAll();
    auto fail = [&]() {
        // The message is saved first and set again after the clearing, so the caller gets the
        // cause of the failure.
        std::string why = db->GetLastError();
        report->ClearAll();
        db->SetLastError(why.c_str());
        return 0;
    };
    std::string exportGroup;
    if (!LoadRow(db, id, report, exportGroup)) return fail();

    // Must follow LoadRow: the extras restored there set the user list's id counter, which
    // LoadUserList carries over its own clearing.
    if (!LoadUserList(id, report->GetUserList())) return fail();

    char sql[1024];
    {
        ZRK_SqlStatement st(db);
        if (!db->FormatSqlString(sql, sizeof sql, "SELECT path_id, path FROM {0} WHERE report_id = ? ORDER BY path_id",
                                 ZRK_SQL_TABLE_PATHS) ||
            !st.Prepare(sql) || !st.BindU32(1, id) || !st.Execute())
            return fail();
        std::string path;
        while (st.Fetch()) {
            uint32_t pathId = 0;
            st.GetU32(1, &pathId);
            st.GetText(2, path);
            // Paths go back under their stored ids, not under new ones, so the numbering of the
            // saved report is kept.
            if (!report->GetPathHash()->AddPath(pathId, Decode(path).c_str())) {
                db->SetLastError("the report's directories are damaged");
                return fail();
            }
        }
        if (st.HasFailed()) return fail();
    }
    // Finds the object of a node by its stored number, first for the parents of later nodes and
    // then for the files.
    std::map<uint32_t, Node> nodes;
    ZRK_ClsResultsModule* m = report->GetResultsModule();
    {
        ZRK_SqlStatement st(db);
        if (!db->FormatSqlString(sql, sizeof sql,
                                 "SELECT node_id, parent_id, node_kind, item_id, item_name, node_name, node_number, "
                                 "file_count, total_size, filter_files, filter_space, next_group_id, next_class_id, "
                                 "has_files FROM {0} WHERE report_id = ? ORDER BY node_id",
                                 ZRK_SQL_TABLE_NODES) ||
            !st.Prepare(sql) || !st.BindU32(1, id) || !st.Execute())
            return fail();
        std::string itemName, nodeName;
        while (st.Fetch()) {
            uint32_t nodeId = 0, parentId = 0, kind = 0, itemId = 0, number = 0, count = 0, filterFiles = 0;
            uint32_t nextGroup = 0, nextClass = 0, hasFiles = 0;
            uint64_t size = 0, filterSpace = 0;
            int noItemName = 0, noNodeName = 0;
            st.GetU32(1, &nodeId);
            st.GetU32(2, &parentId);
            st.GetU32(3, &kind);
            st.GetU32(4, &itemId);
            st.GetText(5, itemName, &noItemName);
            st.GetText(6, nodeName, &noNodeName);
            st.GetU32(7, &number);
            st.GetU32(8, &count);
            st.GetU64(9, &size);
            st.GetU32(10, &filterFiles);
            st.GetU64(11, &filterSpace);
            st.GetU32(12, &nextGroup);
            st.GetU32(13, &nextClass);
            st.GetU32(14, &hasFiles);
            if (st.HasFailed()) return fail();
            std::string item = Decode(itemName);
            const char* itemText = noItemName ? nullptr : item.c_str();
            // The module already exists, so its row only sets the counters and gets no entry in
            // the map. Children of the module carry parent 0 and are attached to it directly.
            if (kind == 2) {
                m->GetGroupList()->SetNextItemId(nextGroup);
                m->GetClassList()->SetNextItemId(nextClass);
                continue;
            }
            ZRK_ClsResultsGroup* parent = nullptr;
            if (parentId != 0) {
                auto it = nodes.find(parentId);
                // Rows come sorted by node_id and a parent is numbered before its children, so a
                // missing parent means damaged data, not one still to come. A class cannot be a
                // parent either.
                if (it == nodes.end() || it->second.kind != 0) {
                    db->SetLastError("the report's results tree is damaged");
                    return fail();
                }
                parent = it->second.group;
            }
            Node node;
            node.kind = kind;
            if (kind == 0) {
                auto* g = new ZRK_ClsResultsGroup(Decode(nodeName).c_str(), parent);
                // Attaching hands the new group over to its parent or to the module; if that is
                // refused, it still belongs to this method and is deleted.
                int ok = parent ? parent->AttachGroup(g, itemText, itemId) : m->AttachGroup(g, itemText, itemId);
                if (!ok) {
                    delete g;
                    db->SetLastError("cannot restore the report's results tree");
                    return fail();
                }
                g->SetGroupId(number);
                g->SetFileCount(count);
                g->SetTotalSize(size);
                g->SetFilterFiles(filterFiles);
                g->SetFilterSpace(filterSpace);
                g->GetGroupList()->SetNextItemId(nextGroup);
                g->GetClassList()->SetNextItemId(nextClass);
                node.group = g;
            } else {
                auto* c = new ZRK_ClsResultsClass();
                std::string name = Decode(nodeName);
                // A NULL name leaves the class without one. The pool is created from has_files and
                // not from the file rows, so a class that had an empty pool gets an empty pool
                // again.
                if ((!noNodeName && !c->SetClassName(name.c_str())) ||
                    (hasFiles && !c->CreateFilePool(report->GetMemPool()))) {
                    delete c;
                    db->SetLastError("cannot restore the report's results tree");
                    return fail();
                }
                int ok = parent ? parent->AttachClass(c, itemText, itemId) : m->AttachClass(c, itemText, itemId);
                if (!ok) {
                    delete c;
                    db->SetLastError("cannot restore the report's results tree");
                    return fail();
                }
                c->SetClassId(number);
                // The totals come from the row and are not counted from the files. A class saved
                // with file_count 5000 and a cap of 100 files gets 5000 back, although at most 100
                // files follow.
                c->SetFileCount(count);
                c->SetTotalSize(size);
                c->SetFilterFiles(filterFiles);
                c->SetFilterSpace(filterSpace);
                node.cls = c;
            }
            nodes[nodeId] = node;
        }
        if (st.HasFailed()) return fail();
    }
    {
        ZRK_SqlStatement st(db);
        if (!db->FormatSqlString(sql, sizeof sql,
                                 "SELECT node_id, file_name, dir_id, user_id, attributes, filtered, file_size, "
                                 "creation_time, modification_time, access_time FROM {0} WHERE report_id = ? "
                                 "ORDER BY node_id, seq",
                                 ZRK_SQL_TABLE_FILES) ||
            !st.Prepare(sql) || !st.BindU32(1, id) || !st.Execute())
            return fail();
        std::string name;
        uint64_t done = 0;
        while (st.Fetch()) {
            uint32_t nodeId = 0;
            tagWPQ_FILE_EX e{};
            st.GetU32(1, &nodeId);
            st.GetText(2, name);
            st.GetU32(3, &e.dirId);
            st.GetU32(4, &e.userId);
            st.GetU32(5, &e.attributes);
            st.GetU32(6, &e.filtered);
            st.GetU64(7, &e.size);
            st.GetU64(8, &e.fileDate.creationTime);
            st.GetU64(9, &e.fileDate.modificationTime);
            st.GetU64(10, &e.fileDate.lastAccessTime);
            if (st.HasFailed()) return fail();
            auto it = nodes.find(nodeId);
            // A file is accepted only for a class that was given a pool; a number that is unknown
            // or belongs to a group refuses the load.
            if (it == nodes.end() || !it->second.cls || !it->second.cls->GetFilePool()) {
                db->SetLastError("a stored file belongs to no class");
                return fail();
            }
            // The decoded name needs a variable of its own: fileName only points into it, and a
            // temporary would be gone before AddFileItem reads it.
            std::string decoded = Decode(name);
            e.fileName = decoded.c_str();
            if (!it->second.cls->GetFilePool()->AddFileItem(&e, nullptr)) {
                db->SetLastError("cannot restore the report's files");
                return fail();
            }
            // Asked once per 8192 files. The figure stays at 50, as the number of rows to come is
            // not known here; the call serves to let the user stop the load.
            if ((++done & 8191) == 0 && progress && !progress(50)) {
                db->SetLastError("the load was stopped");
                return fail();
            }
        }
        if (st.HasFailed()) return fail();
    }
    // The stored id can be resolved only now that all groups exist. If the group is not found, for
    // example because levels cut it off when saving, the load still succeeds without an export
    // group.
    if (!exportGroup.empty()) {
        ZRK_ClsResultsGroup* g = nullptr;
        if (m->GetGroupById(exportGroup.c_str(), &g)) report->SetExportGroup(g);
    }
    // Set last, so the report counts as loaded only when every part has been restored.
    report->SetLoaded(1);
    if (progress) progress(100);
    return 1;
}
