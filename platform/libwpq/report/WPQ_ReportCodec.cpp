/*
 * Turns a classification report into a sequence of typed sections and builds a report back from
 * them. Write encodes the tree, report head, inputs and users in memory first, gathering their
 * texts in one string pool, then emits the pool ahead of everything that refers to it, followed by
 * paths, tree and file entries. Read takes the sections in that same order, sharing a ReadState
 * that holds the decoded texts, the known ids and the counts stated in the head. File entries
 * carry no class mark: they belong to the tree's classes by order and count alone.
 */
#include "report/WPQ_ReportCodec.h"

#include "ZRK_Error.h"
#include "ZRK_ProgressObj.h"
#include "base/WPQ_ByteReader.h"
#include "base/WPQ_ByteWriter.h"
#include "report/WPQ_FilePool.h"
#include "report/WPQ_ReportFileReader.h"
#include "report/WPQ_ReportFileWriter.h"
#include "report/ZRK_ClsReport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace WPQ_ReportFormat;

namespace
{

// Groups nest at most this deep; a deeper tree in a file is refused before it
// can exhaust the reader's stack.
constexpr uint32_t kMaxDepth = 256;
// Path ids are handed out densely; a file whose ids stray far above its path
// count is refused, which also bounds the walk over the ids when saving.
constexpr uint32_t kPathIdSlack = 1024;
// The pool holds the texts of the report, its owners, inputs and tree: far
// fewer than this in any report.
constexpr uint64_t kMaxStrings = 16u << 20;

// Exclusive upper bound of the path ids, used by both Write and ReadPaths so that they agree on
// what a file may hold. For 10 paths it is 10 * 2 + 1024 = 1044, which makes 1043 the highest id.
// The product is taken in 64 bits because a large count would wrap in 32.
uint64_t PathIdLimit(uint32_t pathCount)
{
    return uint64_t(pathCount) * 2 + kPathIdSlack;
}

// ---------------------------------------------------------------- writing --

// Texts of the report, users, inputs and tree, each stored once and referred
// to by index (0 stands for no text).
class StringPool
{
  public:
    // Indexes start at 1 and follow the order of first use, which is also the order in which the
    // texts are appended; the reader finds a text by that place alone. An empty text gets an index
    // of its own and so stays distinct from null.
    uint32_t Ref(const char* text)
    {
        if (!text) return 0;
        auto [it, inserted] = m_index.try_emplace(text, uint32_t(m_index.size() + 1));
        if (inserted) m_texts.Text(text);
        return it->second;
    }
    // Call this after the last Ref: an index handed out later would point past the stored count.
    void Encode(WPQ_ByteWriter& out) const
    {
        out.Varint(m_index.size());
        out.Bytes(m_texts.Data(), m_texts.Size());
    }

  private:
    std::unordered_map<std::string, uint32_t> m_index;
    WPQ_ByteWriter m_texts;
};

// Collected while the tree is encoded and used up later in Write. The class pointers are borrowed,
// so the report's tree must not change until the file entries are written.
struct WriteState {
    StringPool strings;
    WPQ_ByteWriter tree;
    std::vector<ZRK_ClsResultsClass*> classes; // pre-order, as the tree section lists them
    uint64_t entries = 0;
    uint32_t classCount = 0;
};

// What a class and a group record both begin with: the list item's name and
// id, the node's own name and id, its totals and its filter counters.
template <class Node> void WriteNodeHead(WriteState& state, ZRK_ListItem<Node*>* item, const char* name, uint32_t id)
{
    const Node* node = item->GetValue();
    WPQ_ByteWriter& out = state.tree;
    // The values carry no tags. ReadClass and ReadGroups read them back in exactly this order, so
    // a change here needs the same change in both.
    out.Varint(state.strings.Ref(item->GetName()));
    out.U32(item->GetId());
    out.Varint(state.strings.Ref(name));
    out.U32(id);
    out.U32(node->GetFileCount());
    out.U64(node->GetTotalSize());
    out.U32(node->GetFilterFiles());
    out.U64(node->GetFilterSpace());
}

void WriteClass(WriteState& state, ZRK_ListItem<ZRK_ClsResultsClass*>* item)
{
    ZRK_ClsResultsClass* cls = item->GetValue();
    WPQ_ByteWriter& out = state.tree;
    WriteNodeHead(state, item, cls->GetClassName(), cls->GetClassId());
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    // The flag tells a class without a pool from one whose pool is empty, which the count of 0
    // alone could not.
    out.U8(pool ? 1 : 0);
    // The count comes from the pool and not from the class's own total in the node head, because
    // the reader assigns file entries by this number.
    uint32_t count = pool ? pool->GetFileCount() : 0;
    out.Varint(count);
    state.entries += count;
    ++state.classCount;
    state.classes.push_back(cls);
}

void WriteClasses(WriteState& state, ZRK_List<ZRK_ClsResultsClass*>* list)
{
    state.tree.Varint(list->Count());
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        WriteClass(state, item);
}

// Writes each group followed by everything below it, its subgroups before its classes. The
// recursion in ReadGroups expects that order; a count in front of each list tells it where the
// list ends, so no end marks are needed.
void WriteGroups(WriteState& state, ZRK_List<ZRK_ClsResultsGroup*>* list)
{
    WPQ_ByteWriter& out = state.tree;
    out.Varint(list->Count());
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* group = item->GetValue();
        WriteNodeHead(state, item, group->GetGroupName(), group->GetGroupId());
        // Both next ids stand before the children, where ReadGroups picks them up before it
        // descends.
        out.U32(group->GetGroupList()->GetNextItemId());
        out.U32(group->GetClassList()->GetNextItemId());
        WriteGroups(state, group->GetGroupList());
        WriteClasses(state, group->GetClassList());
    }
}

// Finds out whether group hangs in the report's own tree.
bool InTree(ZRK_ClsResultsModule* module, ZRK_ClsResultsGroup* group)
{
    if (!group) return false;
    char id[4096];
    ZRK_ClsResultsGroup* found = nullptr;
    // Goes from the group to its full id and back. The pointer comparison matters: a group outside
    // this tree may have an id that names a different group inside it.
    return group->BuildFullGroupId(id, sizeof id, nullptr) && module->GetGroupById(id, &found) && found == group;
}

// Field order must match FileReader::Section. The name is written in place rather than through the
// string pool, and the position slot behind the entry is left out, since linking assigns a new
// one.
void EncodeEntry(WPQ_ByteWriter& out, const tagWPQ_FILE_EX* entry)
{
    out.Text(entry->fileName);
    out.Varint(entry->dirId);
    out.Varint(entry->userId);
    out.Varint(entry->attributes);
    out.Varint(entry->filtered);
    out.Varint(entry->size);
    out.U64(entry->fileDate.creationTime);
    out.U64(entry->fileDate.modificationTime);
    out.U64(entry->fileDate.lastAccessTime);
}

int Flush(WPQ_ReportFileWriter& writer, uint32_t type, WPQ_ByteWriter& buffer, uint32_t* err)
{
    // Checked before the buffer is handed over, so an oversized section is refused with nothing of
    // it written.
    if (buffer.Size() > kMaxRawSection) {
        *err = ZRK_ERR_TOO_LARGE;
        return 0;
    }
    // Read before the move, which takes the storage away.
    size_t capacity = buffer.Buffer().capacity();
    int ok = writer.WriteSection(type, std::move(buffer.Buffer()), err);
    // A moved-from vector has unspecified contents. A fresh one with the old capacity lets the
    // caller go on filling the same chunk from empty.
    buffer.Buffer() = std::vector<uint8_t>();
    buffer.Reserve(capacity);
    return ok;
}

} // namespace

// Everything except the paths and file entries is encoded in memory before the first section goes
// out, because the string pool must be complete first. On failure the answer is 0 with the code in
// err; sections already passed to the writer are not taken back here.
int WPQ_ReportCodec::Write(ZRK_ClsReport& report, WPQ_ReportFileWriter& writer, ZRK_ProgressObj* progress,
                           uint32_t* err)
{
    uint32_t code = 0;
    WriteState state;
    ZRK_ClsResultsModule* module = &report.m_resultsModule;

    // The tree first, so that the report section can state the totals.
    WriteGroups(state, module->GetGroupList());
    WriteClasses(state, module->GetClassList());

    WPQ_ByteWriter head;
    StringPool& s = state.strings;
    head.U32(uint32_t(report.m_showUsers));
    head.U64(report.m_absTime);
    // These texts are read back by position in ReadHead, so their order is part of the format.
    for (const char* text : {report.m_date, report.m_time, report.m_hostName, report.m_userName, report.m_reportTitle,
                             report.m_commandName, report.m_label, report.m_comment, report.m_inputSignature,
                             report.m_inputDescription, report.m_pluginName})
        head.Varint(s.Ref(text));
    head.U32(report.m_totalDirs);
    head.U32(report.m_totalFiles);
    head.U64(report.m_totalSpace);
    head.U32(report.m_processedDirs);
    head.U32(report.m_processedFiles);
    head.U64(report.m_processedSpace);
    head.U32(report.m_excludedDirs);
    head.U32(report.m_excludedFiles);
    head.U64(report.m_excludedSpace);
    head.U64(report.m_processTime);
    head.Double(report.m_filesPerSec);
    head.U32(report.m_sortingMode);
    head.U32(report.m_exportLevels);
    head.U32(report.m_filesPerClass);
    char groupId[4096];
    // The export group is stored as its full id text, not as a pointer. A group that is not in the
    // tree is stored as no text, since ReadTree refuses an id it cannot find there.
    bool exportGroup = InTree(module, report.m_exportGroup) &&
                       report.m_exportGroup->BuildFullGroupId(groupId, sizeof groupId, nullptr);
    head.Varint(exportGroup ? s.Ref(groupId) : 0);
    head.U32(module->GetTotalFiles());
    head.U64(module->GetTotalSpace());
    head.U32(module->GetFilterFiles());
    head.U64(module->GetFilterSpace());
    head.Varint(s.Ref(module->GetModuleName()));
    head.U32(module->GetGroupList()->GetNextItemId());
    head.U32(module->GetClassList()->GetNextItemId());
    head.U32(report.m_users.GetReportId());
    WPQ_PathHash& paths = report.m_pathHash;
    head.U32(paths.GetPathCount());
    head.U32(paths.GetNextPathId());
    // Both totals were summed up by WriteGroups and WriteClasses above; Read compares them with
    // what it really finds.
    head.U64(state.entries);
    head.U32(state.classCount);

    WPQ_ByteWriter inputs;
    inputs.U32(report.m_inputs.GetNextItemId());
    inputs.Varint(report.m_inputs.Count());
    for (auto* item = report.m_inputs.GetHead(); item; item = item->GetNext()) {
        inputs.U32(item->GetId());
        inputs.Varint(s.Ref(item->GetName()));
        inputs.U32(item->GetValue());
    }

    WPQ_ByteWriter users;
    users.U32(report.m_users.GetNextItemId());
    users.Varint(report.m_users.Count());
    for (auto* item = report.m_users.GetHead(); item; item = item->GetNext()) {
        ZRK_UserInfo* user = item->GetValue();
        // The list item's id and the user's own id are stored separately. File entries refer to
        // the item id, which is the one ReadUsers collects.
        users.U32(item->GetId());
        users.Varint(s.Ref(item->GetName()));
        users.Varint(s.Ref(user->GetUserName()));
        users.U32(user->GetUserId());
        users.U32(user->GetTotalFiles());
        users.U64(user->GetTotalSpace());
    }

    WPQ_ByteWriter strings;
    // Tree, head, inputs and users have made their references by now. The sections encoded after
    // this point keep their texts inline and add none to the pool.
    s.Encode(strings);
    std::vector<uint8_t> results;
    // Runs before the first write, so a failure here leaves the writer untouched.
    if (!report.m_results.SaveToBuffer(results, &code)) {
        *err = code;
        return 0;
    }
    // The pool goes first because the reader resolves indexes while it parses the sections that
    // follow. The chain stops at the first section that fails.
    if (!Flush(writer, kStrings, strings, err) || !Flush(writer, kReport, head, err) ||
        !Flush(writer, kInputs, inputs, err) || !Flush(writer, kUsers, users, err) ||
        !writer.WriteSection(kResults, results.data(), results.size(), err))
        return 0;

    // Path table: walk the ids until every path is found; the ids are dense
    // (see kPathIdSlack), so the walk stays short.
    WPQ_ByteWriter chunk;
    // A chunk is flushed only after it has reached kChunkSize, so it overshoots by part of its
    // last record. Up to 8192 bytes of that fit without growing the buffer.
    chunk.Reserve(kChunkSize + 8192);
    uint32_t pathCount = paths.GetPathCount();
    uint32_t found = 0;
    // Stops as soon as the last path is found: with 3 paths under ids 0, 1 and 5, the walk ends
    // after id 5. Ids that name no path are passed over and not written.
    for (uint32_t id = 0; found < pathCount && id < paths.GetNextPathId() && id <= PathIdLimit(pathCount); ++id) {
        const char* path = paths.GetPath(id);
        if (!path) continue;
        // Never write a file that the reader would refuse.
        if (id >= PathIdLimit(pathCount)) {
            *err = ZRK_ERR_TOO_LARGE;
            return 0;
        }
        ++found;
        chunk.Varint(id);
        chunk.Text(path);
        if (chunk.Size() >= kChunkSize && !Flush(writer, kPaths, chunk, err)) return 0;
    }
    if (found < pathCount) {
        // Ids too sparse for the reader's bound (see kPathIdSlack).
        *err = ZRK_ERR_TOO_LARGE;
        return 0;
    }
    // Sends the rest that stayed below the threshold. A report without paths writes no path
    // section at all, which Read accepts.
    if (chunk.Size() && !Flush(writer, kPaths, chunk, err)) return 0;
    if (!Flush(writer, kTree, state.tree, err)) return 0;

    uint64_t written = 0;
    uint32_t lastPercent = 0;
    // Follows the order in which the tree section lists the classes. A chunk may end in the middle
    // of a class or hold entries of several, as the reader needs only the sequence.
    for (ZRK_ClsResultsClass* cls : state.classes) {
        ZRK_FilePoolEx* pool = cls->GetFilePool();
        // Must be the same number that WriteClass stored for this pool, or the reader would give
        // the following entries to the wrong classes.
        uint32_t count = pool ? pool->GetFileCount() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            tagWPQ_FILE_EX* entry = nullptr;
            if (!pool->GetFileItem(i, &entry)) {
                *err = ZRK_ERR_INTERNAL;
                return 0;
            }
            EncodeEntry(chunk, entry);
            if (chunk.Size() >= kChunkSize && !Flush(writer, kFiles, chunk, err)) return 0;
        }
        written += count;
        if (progress && state.entries) {
            // Worked out in 64 bits, so that the product does not wrap: 50 of 200 entries give 25.
            // The progress object hears only of changed values, at most once per class.
            uint32_t percent = uint32_t(written * 100 / state.entries);
            if (percent != lastPercent) progress->SetProgress(lastPercent = percent);
        }
    }
    // The chunk holds only file entries here, because the last of the paths were flushed before
    // the tree.
    if (chunk.Size() && !Flush(writer, kFiles, chunk, err)) return 0;
    if (progress) progress->SetProgress(100);
    return 1;
}

// ---------------------------------------------------------------- reading --

namespace
{

// What the section parsers share. Next and NextAny replace the current section, so a parser has to
// finish with m_data before another is read. The texts, ids and counts stay for the sections that
// come later.
class ReadState
{
  public:
    ReadState(ZRK_ClsReport& report, WPQ_ReportFileReader& reader, uint32_t* err)
        : m_report(report), m_reader(reader), m_err(err)
    {
    }

    // The next section, which must be of type want.
    bool Next(uint32_t want, const char* what)
    {
        // On a read failure the reader has been given m_err itself, so only a wrong type is
        // reported here.
        if (!m_reader.ReadSection(&m_type, &m_data, &m_length, m_err)) return false;
        if (m_type != want) return Fail(ZRK_ERR_BAD_FORMAT, what);
        return true;
    }
    // For the places where several types may follow: another path section or the tree, more file
    // entries or the end.
    bool NextAny() { return m_reader.ReadSection(&m_type, &m_data, &m_length, m_err) != 0; }
    // Returns false in every case, so that a parser can report an error and leave in one
    // statement; in Read the false becomes the 0 of a failure.
    bool Fail(uint32_t code, const char* what)
    {
        m_reader.FailSection(code, what, m_err);
        return false;
    }

    // Resolves a string-pool index; null for index 0. Sets ok false on a bad index.
    const char* String(uint32_t index, bool& ok) const
    {
        if (index == 0) return nullptr;
        // Valid indexes run from 1 to the number of texts, hence the subtraction below. The
        // pointer leads into m_stringText and holds as long as that vector does not grow, which
        // only ReadStrings makes it do.
        if (index > m_stringOffsets.size()) {
            ok = false;
            return nullptr;
        }
        return m_stringText.data() + m_stringOffsets[index - 1];
    }

    ZRK_ClsReport& m_report;
    WPQ_ReportFileReader& m_reader;
    uint32_t* m_err;
    uint32_t m_type = 0;
    const uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
    std::vector<char> m_stringText;        // the pooled texts, each with its NUL
    std::vector<uint32_t> m_stringOffsets; // where each text starts
    std::vector<uint32_t> m_pathIds;       // ascending
    std::vector<uint32_t> m_userIds;       // ascending
    // A class pool together with the number of entries it still waits for.
    struct Target {
        WPQ_FilePool* pool;
        uint32_t remaining;
    };
    // In tree order, and only for classes that have entries to load.
    std::vector<Target> m_targets;
    // This and the next two are the head's statements, against which the later sections are
    // checked.
    uint32_t m_pathCount = 0;
    uint64_t m_entries = 0;
    uint32_t m_classCount = 0;
    uint32_t m_classesRead = 0;
    // Kept as text, because the head is read before the groups exist; ReadTree turns it into a
    // group.
    std::string m_exportGroup;
};

bool ReadStrings(ReadState& st)
{
    WPQ_ByteReader in(st.m_data, st.m_length);
    uint64_t count = in.Varint();
    // Each text takes at least one byte: a count above the payload is a lie.
    if (in.Failed() || count > in.Remaining() || count > kMaxStrings)
        return st.Fail(ZRK_ERR_BAD_FORMAT, "string pool count out of range");
    // The checks above bound both reservations by the section's size and kMaxStrings, so a false
    // count cannot ask for huge memory.
    st.m_stringOffsets.reserve(size_t(count));
    st.m_stringText.reserve(in.Remaining());
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        const char* text = in.TextRef(&length);
        if (in.Failed()) return st.Fail(ZRK_ERR_BAD_FORMAT, "string pool is damaged");
        // The offset is taken before the text is appended. "ab" and "c" get offsets 0 and 3, and
        // index 2 then finds "c" through the second offset.
        st.m_stringOffsets.push_back(uint32_t(st.m_stringText.size()));
        st.m_stringText.insert(st.m_stringText.end(), text, text + length);
        st.m_stringText.push_back(0);
    }
    if (!in.AtEnd()) return st.Fail(ZRK_ERR_BAD_FORMAT, "string pool has trailing data");
    return true;
}

// Copies a pooled text into a fixed field; refuses a text that does not fit.
template <size_t N> bool ReadText(ReadState& st, WPQ_ByteReader& in, char (&field)[N], bool& ok)
{
    const char* text = st.String(in.Varint32(), ok);
    size_t length = text ? strlen(text) : 0;
    // The NUL needs a place too: a field of 260 takes at most 259 characters.
    if (length >= N) {
        ok = false;
        return false;
    }
    // For a null text the length is 0 and just the NUL is copied.
    memcpy(field, text ? text : "", length + 1);
    return true;
}

// Reads the head in the order in which Write put it together. Values go into the report at once
// and the checks come at the end, so a refused section has already changed the report.
bool ReadHead(ReadState& st)
{
    ZRK_ClsReport& r = st.m_report;
    WPQ_ByteReader in(st.m_data, st.m_length);
    bool ok = true;
    r.SetShowUsers(int(in.U32()));
    r.SetAbsTime(in.U64());
    char date[ZRK_ClsReport::kDateSize], time[ZRK_ClsReport::kDateSize];
    char host[ZRK_ClsReport::kNameSize], user[ZRK_ClsReport::kNameSize], title[ZRK_ClsReport::kNameSize];
    char command[ZRK_ClsReport::kNameSize], label[ZRK_ClsReport::kNameSize];
    char comment[ZRK_ClsReport::kCommentSize], signature[ZRK_ClsReport::kNameSize];
    char description[ZRK_ClsReport::kNameSize], plugin[ZRK_ClsReport::kNameSize];
    ReadText(st, in, date, ok);
    ReadText(st, in, time, ok);
    ReadText(st, in, host, ok);
    ReadText(st, in, user, ok);
    ReadText(st, in, title, ok);
    ReadText(st, in, command, ok);
    ReadText(st, in, label, ok);
    ReadText(st, in, comment, ok);
    ReadText(st, in, signature, ok);
    ReadText(st, in, description, ok);
    ReadText(st, in, plugin, ok);
    r.SetDate(date);
    r.SetTime(time);
    r.SetHostName(host);
    r.SetUserName(user);
    r.SetReportTitle(title);
    r.SetCommandName(command);
    r.SetLabel(label);
    r.SetComment(comment);
    r.SetInputSignature(signature);
    r.SetInputDescription(description);
    r.SetPluginName(plugin);
    r.SetTotalDirs(in.U32());
    r.SetTotalFiles(in.U32());
    r.SetTotalSpace(in.U64());
    r.SetProcessedDirs(in.U32());
    r.SetProcessedFiles(in.U32());
    r.SetProcessedSpace(in.U64());
    r.SetExcludedDirs(in.U32());
    r.SetExcludedFiles(in.U32());
    r.SetExcludedSpace(in.U64());
    r.SetProcessTime(in.U64());
    r.SetFilesPerSec(in.Double());
    r.SetSortingMode(in.U32());
    r.SetExportLevels(in.U32());
    r.SetFilesPerClass(in.U32());
    const char* exportGroup = st.String(in.Varint32(), ok);
    if (exportGroup) st.m_exportGroup = exportGroup;
    ZRK_ClsResultsModule* module = r.GetResultsModule();
    module->SetTotalFiles(in.U32());
    module->SetTotalSpace(in.U64());
    module->SetFilterFiles(in.U32());
    module->SetFilterSpace(in.U64());
    char moduleName[ZRK_ClsResultsModule::kNameSize];
    ReadText(st, in, moduleName, ok);
    module->SetModuleName(moduleName);
    module->GetGroupList()->SetNextItemId(in.U32());
    module->GetClassList()->SetNextItemId(in.U32());
    r.GetUserList()->SetReportId(in.U32());
    // Only noted here. Paths, entries and classes are counted as their own sections arrive, and a
    // difference refuses the file.
    st.m_pathCount = in.U32();
    in.U32(); // next path id: restored by the paths themselves
    st.m_entries = in.U64();
    st.m_classCount = in.U32();
    if (in.Failed() || !in.AtEnd()) return st.Fail(ZRK_ERR_BAD_FORMAT, "report section is damaged");
    if (!ok) return st.Fail(ZRK_ERR_BAD_FORMAT, "report section refers to a missing or oversized text");
    return true;
}

bool ReadInputs(ReadState& st)
{
    ZRK_List<uint32_t>* inputs = st.m_report.GetInputs();
    WPQ_ByteReader in(st.m_data, st.m_length);
    uint32_t nextId = in.U32();
    uint64_t count = in.Varint();
    // Each input takes several bytes, so a count above the bytes left cannot be true and the loop
    // is not entered.
    bool ok = !in.Failed() && count <= in.Remaining();
    for (uint64_t i = 0; ok && i < count; ++i) {
        uint32_t id = in.U32();
        const char* name = st.String(in.Varint32(), ok);
        uint32_t value = in.U32();
        // Leaves before a half-read input is stored; the check behind the loop then reports the
        // damage.
        if (in.Failed() || !ok) break;
        if (!inputs->AddItemToTail(value, name, id)) return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store an input");
    }
    // Set after the items, so that the stored value stands whatever the additions did to it.
    inputs->SetNextItemId(nextId);
    if (in.Failed() || !ok || !in.AtEnd()) return st.Fail(ZRK_ERR_BAD_FORMAT, "inputs section is damaged");
    return true;
}

bool ReadUsers(ReadState& st)
{
    ZRK_UserList* users = st.m_report.GetUserList();
    WPQ_ByteReader in(st.m_data, st.m_length);
    uint32_t nextId = in.U32();
    uint64_t count = in.Varint();
    bool ok = !in.Failed() && count <= in.Remaining();
    for (uint64_t i = 0; ok && i < count; ++i) {
        uint32_t id = in.U32();
        const char* itemName = st.String(in.Varint32(), ok);
        char name[260];
        ReadText(st, in, name, ok);
        ZRK_UserInfo fields(name);
        fields.SetUserId(in.U32());
        fields.SetTotalFiles(in.U32());
        fields.SetTotalSpace(in.U64());
        if (in.Failed() || !ok) break;
        ZRK_UserInfo* user = new (std::nothrow) ZRK_UserInfo(fields);
        // A user that the list did not take is still owned here and must be deleted; for a failed
        // allocation the delete does nothing.
        if (!user || !users->AddItemToTail(user, itemName, id)) {
            delete user;
            return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a user");
        }
        // Collects the item id, not the user's own id, as this is what file entries name.
        st.m_userIds.push_back(id);
    }
    users->SetNextItemId(nextId);
    if (in.Failed() || !ok || !in.AtEnd()) return st.Fail(ZRK_ERR_BAD_FORMAT, "users section is damaged");
    // FileReader looks the ids up with a binary search, which needs them sorted; the list keeps
    // its stored order.
    std::sort(st.m_userIds.begin(), st.m_userIds.end());
    return true;
}

// Handles one of possibly many path sections; m_pathIds carries the order and count checks across
// them. With keep false the ids are still checked and collected, but no path enters the report.
bool ReadPaths(ReadState& st, bool keep)
{
    WPQ_PathHash* paths = st.m_report.GetPathHash();
    WPQ_ByteReader in(st.m_data, st.m_length);
    uint64_t limit = PathIdLimit(st.m_pathCount);
    while (!in.AtEnd()) {
        uint32_t id = in.Varint32();
        uint32_t length = 0;
        const char* text = in.TextRef(&length);
        if (in.Failed()) return st.Fail(ZRK_ERR_BAD_FORMAT, "path table is damaged");
        // Strictly rising ids rule out duplicates and leave m_pathIds sorted for the search in
        // KnownPath. The last test matters for large path counts, where the limit lies above the
        // reserved id.
        if ((!st.m_pathIds.empty() && id <= st.m_pathIds.back()) || id >= limit || id == 0xFFFFFFFFu)
            return st.Fail(ZRK_ERR_BAD_FORMAT, "path id out of order or out of range");
        // Tested before the id is added: with 2 stated paths the third is refused. Too few are
        // noticed in Read, after the last path section.
        if (st.m_pathIds.size() >= st.m_pathCount)
            return st.Fail(ZRK_ERR_BAD_FORMAT, "more paths than the report states");
        st.m_pathIds.push_back(id);
        if (!keep) continue;
        // The text in the section is counted by length, while AddPath takes a terminated string.
        std::string path(text, length);
        if (!paths->AddPath(id, path.c_str())) return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a path");
    }
    return true;
}

// Reads the whole record before it creates anything, so damaged data leaves no object to undo. A
// null parent puts the class directly under the module.
bool ReadClass(ReadState& st, WPQ_ByteReader& in, ZRK_ClsResultsGroup* parent, bool withFiles)
{
    bool ok = true;
    const char* itemName = st.String(in.Varint32(), ok);
    uint32_t itemId = in.U32();
    const char* className = st.String(in.Varint32(), ok);
    uint32_t classId = in.U32();
    uint32_t fileCount = in.U32();
    uint64_t totalSize = in.U64();
    uint32_t filterFiles = in.U32();
    uint64_t filterSpace = in.U64();
    uint8_t hasPool = in.U8();
    uint32_t entries = in.Varint32();
    // A class without a pool cannot own entries, and the flag has no values but 0 and 1.
    if (in.Failed() || !ok || hasPool > 1 || (!hasPool && entries))
        return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree is damaged");
    // Refuses a surplus class before it is allocated; a shortage shows only at the end of
    // ReadTree.
    if (++st.m_classesRead > st.m_classCount) return st.Fail(ZRK_ERR_BAD_FORMAT, "more classes than the report states");
    ZRK_ClsResultsClass* cls = new (std::nothrow) ZRK_ClsResultsClass();
    if (!cls || !cls->SetClassName(className)) {
        delete cls;
        return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a class");
    }
    cls->SetClassId(classId);
    cls->SetFileCount(fileCount);
    cls->SetTotalSize(totalSize);
    cls->SetFilterFiles(filterFiles);
    cls->SetFilterSpace(filterSpace);
    ZRK_ClsResultsModule* module = st.m_report.GetResultsModule();
    bool attached = parent ? parent->AttachClass(cls, itemName, itemId) : module->AttachClass(cls, itemName, itemId);
    // Until it is attached the class belongs to this function. Afterwards the tree holds it, which
    // is why the failures below do not delete it.
    if (!attached) {
        delete cls;
        return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a class");
    }
    // Without files the class keeps its stored totals and counters but gets no pool.
    if (hasPool && withFiles) {
        if (!cls->CreateFilePool(st.m_report.GetMemPool()) || !cls->GetFilePool()->ReserveFileItems(entries))
            return st.Fail(ZRK_ERR_NO_MEMORY, "cannot make a file pool");
        // The cast relies on CreateFilePool making a WPQ_FilePool; change the two together. The
        // target order set here decides which class receives which entries.
        if (entries) st.m_targets.push_back({static_cast<WPQ_FilePool*>(cls->GetFilePool()), entries});
    }
    return true;
}

bool ReadGroups(ReadState& st, WPQ_ByteReader& in, ZRK_ClsResultsGroup* parent, uint32_t depth, bool withFiles);

bool ReadClasses(ReadState& st, WPQ_ByteReader& in, ZRK_ClsResultsGroup* parent, bool withFiles)
{
    uint64_t count = in.Varint();
    // Each class record takes more than one byte, so this bounds the loop by the data at hand.
    if (in.Failed() || count > in.Remaining()) return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree is damaged");
    for (uint64_t i = 0; i < count; ++i)
        if (!ReadClass(st, in, parent, withFiles)) return false;
    return true;
}

bool ReadGroups(ReadState& st, WPQ_ByteReader& in, ZRK_ClsResultsGroup* parent, uint32_t depth, bool withFiles)
{
    // A group of level n reads its subgroups at depth n, even when it has none. Level 256
    // therefore passes and level 257 is refused.
    if (depth > kMaxDepth) return st.Fail(ZRK_ERR_TOO_DEEP, "results tree nests too deep");
    uint64_t count = in.Varint();
    if (in.Failed() || count > in.Remaining()) return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree is damaged");
    ZRK_ClsResultsModule* module = st.m_report.GetResultsModule();
    for (uint64_t i = 0; i < count; ++i) {
        bool ok = true;
        const char* itemName = st.String(in.Varint32(), ok);
        uint32_t itemId = in.U32();
        const char* groupName = st.String(in.Varint32(), ok);
        // The length is checked before the name reaches the group's constructor, and the name must
        // leave room for its NUL.
        if (in.Failed() || !ok || (groupName && strlen(groupName) >= ZRK_ClsResultsGroup::kNameSize))
            return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree is damaged");
        ZRK_ClsResultsGroup* group = new (std::nothrow) ZRK_ClsResultsGroup(groupName, parent);
        if (!group) return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a group");
        // Attached before its children are read, so that the tree already holds the group when
        // something deeper fails.
        bool attached =
            parent ? parent->AttachGroup(group, itemName, itemId) : module->AttachGroup(group, itemName, itemId);
        if (!attached) {
            delete group;
            return st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a group");
        }
        group->SetGroupId(in.U32());
        group->SetFileCount(in.U32());
        group->SetTotalSize(in.U64());
        group->SetFilterFiles(in.U32());
        group->SetFilterSpace(in.U64());
        group->GetGroupList()->SetNextItemId(in.U32());
        group->GetClassList()->SetNextItemId(in.U32());
        if (in.Failed()) return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree is damaged");
        // The nested calls go on in the same reader, each starting where the one before stopped.
        // Subgroups come before classes, as WriteGroups stores them.
        if (!ReadGroups(st, in, group, depth + 1, withFiles) || !ReadClasses(st, in, group, withFiles)) return false;
    }
    return true;
}

bool ReadTree(ReadState& st, bool withFiles)
{
    WPQ_ByteReader in(st.m_data, st.m_length);
    // The null parent stands for the module, the root of the tree.
    if (!ReadGroups(st, in, nullptr, 0, withFiles) || !ReadClasses(st, in, nullptr, withFiles)) return false;
    if (!in.AtEnd()) return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree has trailing data");
    // Can only find too few classes, since ReadClass has refused any surplus.
    if (st.m_classesRead != st.m_classCount)
        return st.Fail(ZRK_ERR_BAD_FORMAT, "class count does not match the report");
    // Possible only now that all groups are attached. An id that leads to no group refuses the
    // file.
    if (!st.m_exportGroup.empty()) {
        ZRK_ClsResultsGroup* group = nullptr;
        if (!st.m_report.GetResultsModule()->GetGroupById(st.m_exportGroup.c_str(), &group))
            return st.Fail(ZRK_ERR_BAD_FORMAT, "export group is not in the results tree");
        st.m_report.SetExportGroup(group);
    }
    return true;
}

// A stored file name must be one path component: a name holding '/' or
// naming "." or ".." would make a file action reach another file.
bool SafeName(const char* name, uint32_t length)
{
    if (memchr(name, '/', length)) return false;
    // The name is counted and not terminated, so the lengths are compared as well; "..." and ".a"
    // pass.
    return !(length == 1 && name[0] == '.') && !(length == 2 && name[0] == '.' && name[1] == '.');
}

// Deals the file entries out to the class pools. The current target and the number read outlast a
// section, because a class's entries may run on into the next one.
class FileReader
{
  public:
    explicit FileReader(ReadState& st) : m_st(st) {}

    bool Section()
    {
        WPQ_ByteReader in(m_st.m_data, m_st.m_length);
        while (!in.AtEnd()) {
            // Moves on once a class has its full count. With targets of 2 and 3 entries, the first
            // two go to the first pool, the next three to the second, and a sixth is refused.
            while (m_target < m_st.m_targets.size() && m_st.m_targets[m_target].remaining == 0)
                ++m_target;
            if (m_target == m_st.m_targets.size())
                return m_st.Fail(ZRK_ERR_BAD_FORMAT, "more file entries than the classes hold");
            uint32_t length = 0;
            const char* name = in.TextRef(&length);
            tagWPQ_FILE_EX fields;
            // AddEntry gets the name apart and points the stored entry at its own copy, so no
            // pointer into the section is kept.
            fields.fileName = nullptr;
            fields.dirId = in.Varint32();
            fields.userId = in.Varint32();
            fields.attributes = in.Varint32();
            fields.filtered = in.Varint32();
            fields.size = in.Varint();
            fields.fileDate.creationTime = in.U64();
            fields.fileDate.modificationTime = in.U64();
            fields.fileDate.lastAccessTime = in.U64();
            // One check covers all the reads above, and it comes before the name or any id is
            // used.
            if (in.Failed()) return m_st.Fail(ZRK_ERR_BAD_FORMAT, "file entry is damaged");
            if (!SafeName(name, length))
                return m_st.Fail(ZRK_ERR_BAD_FORMAT, "file name is not a single path component");
            if (!KnownPath(fields.dirId))
                return m_st.Fail(ZRK_ERR_BAD_FORMAT, "file entry refers to a missing path id");
            // User id 0 means no owner and needs no match.
            if (fields.userId && !std::binary_search(m_st.m_userIds.begin(), m_st.m_userIds.end(), fields.userId))
                return m_st.Fail(ZRK_ERR_BAD_FORMAT, "file entry refers to a missing user id");
            ReadState::Target& target = m_st.m_targets[m_target];
            if (!target.pool->AddEntry(fields, name, length))
                return m_st.Fail(ZRK_ERR_NO_MEMORY, "cannot store a file entry");
            // Counted only after the entry is in the pool, so remaining is what Finish still has
            // to see.
            --target.remaining;
            ++m_read;
        }
        return true;
    }

    // Call it after the last file section: a shortage cannot be told earlier, as further sections
    // might still fill the classes.
    bool Finish()
    {
        for (const ReadState::Target& target : m_st.m_targets)
            if (target.remaining) return m_st.Fail(ZRK_ERR_TRUNCATED, "fewer file entries than the classes hold");
        return true;
    }

    uint64_t Read() const { return m_read; }

  private:
    bool KnownPath(uint32_t id)
    {
        if (id == m_lastPath) return true;
        // The ids need no sorting first, since ReadPaths took them in rising order.
        if (!std::binary_search(m_st.m_pathIds.begin(), m_st.m_pathIds.end(), id)) return false;
        m_lastPath = id;
        return true;
    }

    ReadState& m_st;
    size_t m_target = 0;
    uint64_t m_read = 0;
    uint32_t m_lastPath = 0xFFFFFFFFu;
};

} // namespace

// Fills the report section by section and returns 0 at the first error. Nothing is undone here, so
// after a failure the report holds whatever was read until then.
int WPQ_ReportCodec::Read(ZRK_ClsReport& report, WPQ_ReportFileReader& reader, int loadFiles, ZRK_ProgressObj* progress,
                          uint32_t* err)
{
    ReadState st(report, reader, err);
    // Has to come first: every later parser that reads a text index looks it up in this pool.
    if (!st.Next(kStrings, "string pool expected") || !ReadStrings(st)) return 0;
    if (!st.Next(kReport, "report section expected") || !ReadHead(st)) return 0;
    if (!st.Next(kInputs, "inputs section expected") || !ReadInputs(st)) return 0;
    if (!st.Next(kUsers, "users section expected") || !ReadUsers(st)) return 0;
    if (!st.Next(kResults, "results section expected")) return 0;
    uint32_t code = 0;
    if (!report.GetResults()->LoadFromBuffer(st.m_data, st.m_length, &code))
        return st.Fail(code, "results object is damaged");
    if (!st.NextAny()) return 0;
    // Takes any number of path sections, none included. The first section of another type ends the
    // loop and stays current for the test below.
    while (st.m_type == kPaths) {
        if (!ReadPaths(st, loadFiles != 0)) return 0;
        if (!st.NextAny()) return 0;
    }
    if (st.m_type != kTree) return st.Fail(ZRK_ERR_BAD_FORMAT, "results tree expected");
    // Checked before the tree and its files, whose entries refer to these ids.
    if (st.m_pathIds.size() != st.m_pathCount)
        return st.Fail(ZRK_ERR_BAD_FORMAT, "path count does not match the report");
    if (!ReadTree(st, loadFiles != 0)) return 0;
    // A load without files ends here and leaves the file sections unread. The tree has its totals,
    // but no path was stored and no pool made.
    if (!loadFiles) return 1;

    FileReader files(st);
    uint32_t lastPercent = 0;
    while (true) {
        if (!st.NextAny()) return 0;
        // Only the end section finishes the loop properly; running out of sections earlier makes
        // NextAny fail.
        if (st.m_type == kEnd) break;
        if (st.m_type != kFiles) return st.Fail(ZRK_ERR_BAD_FORMAT, "file entries expected");
        if (!files.Section()) return 0;
        if (progress && st.m_entries) {
            // Reported at most once per section, and only when the whole percentage has changed.
            uint32_t percent = uint32_t(files.Read() * 100 / st.m_entries);
            if (percent != lastPercent) progress->SetProgress(lastPercent = percent);
        }
    }
    if (!files.Finish()) return 0;
    // Finish compares the entries with the counts in the tree, this line with the total in the
    // head. Both must hold, since the two are stored separately.
    if (files.Read() != st.m_entries) return st.Fail(ZRK_ERR_BAD_FORMAT, "entry count does not match the report");
    if (progress) progress->SetProgress(100);
    return 1;
}
