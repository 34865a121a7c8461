/*
 * Loads, saves, copies, empties and prunes one classification report held in memory. A load clears
 * the report, lets WPQ_ReportCodec rebuild it from a reader, and ends either with m_loaded set or
 * in FailLoad, which clears it again. A save runs the same codec over a writer and counts as done
 * only after Commit; Clone joins both directions through an image in memory. RemoveEntries walks
 * the module's tree, takes what each class lost out of the groups above it, then out of the
 * report's totals and the owners, and copies the new totals into the results object last.
 */
#include "report/ZRK_ClsReport.h"

#include "ZRK_Error.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_LocalTime.h"
#include "report/WPQ_ReportCodec.h"
#include "report/WPQ_ReportFileReader.h"
#include "report/WPQ_ReportFileWriter.h"
#include "report/WPQ_ResultsSort.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

const char kImageField[] = "ReportImage";
// File entries refer to owners by item id and use 0 for "no owner", so the
// user list hands out ids from 1.
constexpr uint32_t kFirstUserId = 1;

} // namespace

ZRK_ClsReport::ZRK_ClsReport(WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : m_config(config), m_userConfig(userConfig)
{
    m_users.SetNextItemId(kFirstUserId);
    // Failure to set up the results object or the page pool is not thrown but kept in m_valid, so
    // a new report has to be checked before use, as Clone does.
    m_valid = m_results.GetValidFlag() == 1 && m_memPool.GetValidFlag() == 1 ? 1 : 0;
}

ZRK_ClsReport::~ZRK_ClsReport()
{
    // The tree's file pools point into the page pool: drop the tree first.
    m_resultsModule.ClearAll();
}

// Resets the plain members only; ClearAll deals with the tree, pools and lists. m_errorText is
// left out on purpose: FailLoad clears the report first and prints that text afterwards.
void ZRK_ClsReport::ClearFields()
{
    m_saved = m_loaded = m_showUsers = 0;
    ClearHeader();
    ClearTotals();
    m_comment[0] = m_pluginName[0] = 0;
    m_sortingMode = m_exportLevels = m_filesPerClass = 0;
    // The pointer leads into the tree, which ClearAll has already emptied by now, so keeping it
    // would leave it dangling.
    m_exportGroup = nullptr;
}

int ZRK_ClsReport::ClearAll()
{
    // The tree goes before the page pool because the file pools of its classes point into that
    // pool.
    m_resultsModule.ClearAll();
    m_memPool.ClearAll();
    // Entries name their directories by ids of this table, so it is replaced together with them.
    m_pathHash = WPQ_PathHash();
    m_users.ClearAll();
    m_users.SetNextItemId(kFirstUserId);
    m_users.SetReportId(0);
    m_inputs.Clear();
    m_results.Clear();
    ClearFields();
    return 1;
}

int ZRK_ClsReport::IsCurrent() const
{
    // A report that was not loaded counts as current whatever its date, and so does an empty one
    // after ClearAll.
    if (!m_loaded) return 1;
    const WPQ_LocalDate made = WPQ_GetLocalDate(GetAbsTime());
    const WPQ_LocalDate today = WPQ_GetLocalDate(ZRK_GetAbsTime());
    // Calendar days are compared, not elapsed time: a report made at 23:59 and loaded is out of
    // date two minutes later, while one made at 00:01 stays current until midnight.
    return made.year == today.year && made.month == today.month && made.day == today.day ? 1 : 0;
}

int ZRK_ClsReport::IsLocal() const
{
    char host[kNameSize];
    // Without a host name to compare, the report is taken as not local.
    if (!ZRK_GetHostName(host, sizeof host)) return 0;
    return strcmp(host, m_hostName) == 0 ? 1 : 0;
}

namespace
{

using WPQ_ResultsSort::SubClamp;

// Files and space cover all removed entries, the filter pair only those that pass the filter.
// Entries of 100 and 50 bytes, of which only the second is filtered, give files 2, space 150,
// filterFiles 1 and filterSpace 50. In the sums by owner the filter pair stays 0.
struct Removed {
    uint32_t files = 0, filterFiles = 0;
    uint64_t space = 0, filterSpace = 0;
};
// What the removal took from each owner, by user id.
using OwnerSums = std::unordered_map<uint32_t, Removed>;

void Add(Removed* sum, const Removed& r)
{
    sum->files += r.files;
    sum->space += r.space;
    sum->filterFiles += r.filterFiles;
    sum->filterSpace += r.filterSpace;
}

// A group's counters include those of its sub-groups, so the same amounts come off the group
// itself and each parent up to the top level.
void TakeFromGroups(ZRK_ClsResultsGroup* group, const Removed& r)
{
    for (; group; group = group->GetParentGroup()) {
        group->SetFileCount(SubClamp(group->GetFileCount(), r.files));
        group->SetTotalSize(SubClamp(group->GetTotalSize(), r.space));
        group->SetFilterFiles(SubClamp(group->GetFilterFiles(), r.filterFiles));
        group->SetFilterSpace(SubClamp(group->GetFilterSpace(), r.filterSpace));
    }
}

// Removes the class's entries that are in gone; what it took (also by owner).
Removed RemoveFromClass(ZRK_ClsResultsClass* cls, const std::unordered_set<const tagWPQ_FILE_EX*>& gone,
                        ZRK_ClsResultsModule* module, OwnerSums* owners)
{
    Removed r;
    ZRK_FilePoolEx* pool = cls->GetFilePool();
    // A class has no pool when the report was read without its file entries; then there is nothing
    // to take.
    if (!pool) return r;
    // Most classes hold none of the entries: looked at by position first, so
    // only the classes that change build their list view.
    bool any = false;
    tagWPQ_FILE_EX* block[256];
    // Reads pointers in blocks of up to 256 and stops at the first match or when a call returns
    // nothing. With full blocks, 600 entries are read from positions 0, 256 and 512.
    for (uint32_t pos = 0, n; !any && (n = pool->GetFileItems(pos, 256, block)) > 0; pos += n)
        for (uint32_t i = 0; i < n && !any; ++i)
            any = gone.count(block[i]) != 0;
    ZRK_List<tagWPQ_FILE_EX*>* files = any ? pool->GetFileItemList() : nullptr;
    if (!files) return r;
    for (auto* item = files->GetHead(); item;) {
        // Fetched before the removal, which takes the item out of the list.
        auto* next = item->GetNext();
        const tagWPQ_FILE_EX* entry = item->GetValue();
        if (entry && gone.count(entry)) {
            // These values are copied while the entry is still in the pool; after the class has
            // removed it, entry is not read again.
            const int filtered = entry->filtered ? 1 : 0;
            const uint64_t size = entry->size;
            const uint32_t owner = entry->userId;
            // Must come before the class's own removal, since the module reads the size from the
            // entry.
            module->RemoveFile(filtered, entry);
            // The class refuses when its file count is already 0; such an entry is left out of the
            // sums, so groups, report totals and owners do not change for it.
            if (cls->RemoveFile(filtered, item)) {
                ++r.files;
                r.space += size;
                r.filterFiles += uint32_t(filtered);
                r.filterSpace += filtered ? size : 0;
                // The first entry of an owner creates a zeroed sum. Id 0 is collected too and
                // skipped later in TakeFromOwners.
                Removed& own = (*owners)[owner];
                ++own.files;
                own.space += size;
            }
        }
        item = next;
    }
    // Ends the use of the list taken above; pointers to its items must not be kept past this call.
    pool->ReleaseFileItemList();
    return r;
}

// Each class's loss goes to this group and its parents at once, so the result of a sub-group is
// only added to the sum, not subtracted again. If a class in /A/B loses 3 files, B and A each drop
// by 3 once, and the call for A returns 3.
Removed RemoveFromGroup(ZRK_ClsResultsGroup* group, const std::unordered_set<const tagWPQ_FILE_EX*>& gone,
                        ZRK_ClsResultsModule* module, OwnerSums* owners)
{
    Removed sum;
    for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext()) {
        Removed r = RemoveFromClass(item->GetValue(), gone, module, owners);
        TakeFromGroups(group, r);
        Add(&sum, r);
    }
    for (auto* item = group->GetGroupList()->GetHead(); item; item = item->GetNext())
        Add(&sum, RemoveFromGroup(item->GetValue(), gone, module, owners));
    return sum;
}

// The owners of removed entries lose them; an owner of no file of the
// results any more (no entry names its id) leaves the list.
void TakeFromOwners(ZRK_UserList* users, const OwnerSums& owners)
{
    for (const auto& [id, r] : owners) {
        ZRK_UserInfo* user = nullptr;
        // Skips entries without an owner and ids that the user list does not know.
        if (!id || !users->GetUserInfo(id, &user) || !user) continue;
        user->SetTotalFiles(SubClamp(user->GetTotalFiles(), r.files));
        user->SetTotalSpace(SubClamp(user->GetTotalSpace(), r.space));
        ZRK_UserInfo* gone = nullptr;
        // DeleteItem hands the object back through gone, and it is freed here; user must not be
        // touched after that.
        if (user->GetTotalFiles() == 0 && users->DeleteItem(id, &gone)) delete gone;
    }
}

} // namespace

uint32_t ZRK_ClsReport::RemoveEntries(const std::vector<const tagWPQ_FILE_EX*>& entries)
{
    if (entries.empty()) return 0;
    // The set makes each lookup cheap however many entries are given, and a pointer listed twice
    // counts once.
    std::unordered_set<const tagWPQ_FILE_EX*> gone(entries.begin(), entries.end());
    Removed sum;
    OwnerSums owners;
    // Classes directly under the module have no group above them, so no group counters are
    // adjusted here. The module's own counters were already lowered entry by entry.
    for (auto* item = m_resultsModule.GetClassList()->GetHead(); item; item = item->GetNext())
        Add(&sum, RemoveFromClass(item->GetValue(), gone, &m_resultsModule, &owners));
    for (auto* item = m_resultsModule.GetGroupList()->GetHead(); item; item = item->GetNext())
        Add(&sum, RemoveFromGroup(item->GetValue(), gone, &m_resultsModule, &owners));
    DelTotals(sum.files, sum.space);
    TakeFromOwners(&m_users, owners);
    // Has to follow DelTotals, as it copies the report's totals as they stand now.
    TakeResultsTotals();
    return sum.files;
}

void ZRK_ClsReport::TakeResultsTotals()
{
    // The fields a run wrote (WPQ_ScanManager::WriteResults); an object
    // without them keeps what it holds.
    ZRK_Field* field = nullptr;
    if (m_results.GetFieldByName("TotalFiles", &field) && field) field->SetValueU32(m_totalFiles);
    if (m_results.GetFieldByName("TotalSpace", &field) && field) field->SetValueU64(m_totalSpace);
    if (m_results.GetFieldByName("ProcessedFiles", &field) && field) field->SetValueU32(m_processedFiles);
    if (m_results.GetFieldByName("ProcessedSpace", &field) && field) field->SetValueU64(m_processedSpace);
}

void ZRK_ClsReport::SetComment(const char* text)
{
    ZRK_SetText(m_comment, text);
}
void ZRK_ClsReport::SetPluginName(const char* text)
{
    ZRK_SetText(m_pluginName, text);
}

// Common end of the loads. The caller sets m_errorText beforehand; the return value is 0 so that
// it can be passed straight on.
int ZRK_ClsReport::FailLoad(const char* source, uint32_t code, uint32_t* err)
{
    ClearAll();
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                              "ZRK_ClsReport::Load: cannot load report - %s: %s (ERR:%lu)", source,
                                              m_errorText, static_cast<unsigned long>(code));
    if (err) *err = code;
    return 0;
}

int ZRK_ClsReport::Load(const char* file, int loadFiles, uint32_t* err)
{
    // The old content goes before the file is even opened, so a missing file also leaves the
    // report empty.
    ClearAll();
    m_errorText[0] = 0;
    WPQ_ReportFileReader reader;
    uint32_t code = 0;
    if (!reader.OpenFile(file, &code) || !WPQ_ReportCodec::Read(*this, reader, loadFiles, nullptr, &code)) {
        // The reader's text is more exact than the code alone and must be copied before the reader
        // is destroyed.
        ZRK_StrnCpy(m_errorText, reader.GetErrorText(), sizeof m_errorText);
        return FailLoad(file ? file : "(null)", code, err);
    }
    // Set only after a full read, since ClearAll has reset it and IsCurrent then goes by the
    // report's date.
    m_loaded = 1;
    return 1;
}

int ZRK_ClsReport::LoadImage(const uint8_t* data, size_t length, int loadFiles, uint32_t* err)
{
    ClearAll();
    m_errorText[0] = 0;
    WPQ_ReportFileReader reader;
    uint32_t code = 0;
    if (!reader.OpenMemory(data, length, &code) || !WPQ_ReportCodec::Read(*this, reader, loadFiles, nullptr, &code)) {
        ZRK_StrnCpy(m_errorText, reader.GetErrorText(), sizeof m_errorText);
        return FailLoad("configuration object", code, err);
    }
    m_loaded = 1;
    return 1;
}

int ZRK_ClsReport::Load(ZRK_ConfigObj* object, ZRK_ProgressObj* progress, uint32_t* err)
{
    const char* data = nullptr;
    uint32_t length = 0;
    if (!object || !object->GetFieldData(kImageField, &data, &length)) {
        ClearAll();
        ZRK_StrnCpy(m_errorText, "no report image in the object", sizeof m_errorText);
        return FailLoad("configuration object", ZRK_ERR_BAD_FORMAT, err);
    }
    if (!LoadImage(reinterpret_cast<const uint8_t*>(data), length, 1, err)) return 0;
    // The codec gets no progress object on a load, so the caller sees a single step to 100, and
    // none on failure.
    if (progress) progress->SetProgress(100);
    return 1;
}

int ZRK_ClsReport::Save(const char* file, ZRK_ProgressObj* progress, uint32_t* err)
{
    m_errorText[0] = 0;
    WPQ_ReportFileWriter writer;
    uint32_t code = 0;
    // The steps run in this order and stop at the first failure, whose code is then reported;
    // Abort follows whichever step failed.
    if (!writer.OpenFile(file, &code) || !WPQ_ReportCodec::Write(*this, writer, progress, &code) ||
        !writer.Commit(&code)) {
        writer.Abort();
        ZRK_StrnCpy(m_errorText, ZRK_GetErrorDescr(code), sizeof m_errorText);
        ZRK_GetReportFunction(__FILE__,
                              __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsReport::Save: cannot save report - %s: %s (ERR:%lu)",
                                        file ? file : "(null)", m_errorText, static_cast<unsigned long>(code));
        if (err) *err = code;
        return 0;
    }
    // Only the file form of Save sets this flag; saving to an object leaves it as it is.
    m_saved = 1;
    return 1;
}

int ZRK_ClsReport::Save(ZRK_ConfigObj* object, ZRK_ProgressObj* progress, uint32_t* err)
{
    m_errorText[0] = 0;
    std::vector<uint8_t> image;
    WPQ_ReportFileWriter writer;
    // Preset for a null object, which skips the writing and falls through to the error report
    // below.
    uint32_t code = ZRK_ERR_INVALID_ARG;
    bool written = false;
    if (object) {
        try {
            written = writer.OpenMemory(&image, &code) && WPQ_ReportCodec::Write(*this, writer, progress, &code) &&
                      writer.Commit(&code);
        } catch (const std::bad_alloc&) {
            // Growing the image can throw; the exception is turned into an error code so that it
            // does not reach the caller.
            code = ZRK_ERR_NO_MEMORY;
        }
    }
    // The field length is 32 bits wide: an image of exactly 4 GiB would be cast to length 0.
    if (written && image.size() > 0xFFFFFFFFu) {
        written = false;
        code = ZRK_ERR_TOO_LARGE;
    }
    if (written) {
        // Removed first so that repeated saves leave one image field. The image is complete by
        // now, so a failed write keeps the earlier field.
        object->RemoveField(kImageField);
        written =
            object->AddFieldData(kImageField, reinterpret_cast<const char*>(image.data()), uint32_t(image.size()), 0);
        if (!written) code = ZRK_ERR_NO_MEMORY;
    }
    if (!written) {
        ZRK_StrnCpy(m_errorText, ZRK_GetErrorDescr(code), sizeof m_errorText);
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReport::Save: cannot save report to an object: %s (ERR:%lu)",
                                                  m_errorText, static_cast<unsigned long>(code));
        if (err) *err = code;
        return 0;
    }
    return 1;
}

ZRK_ClsReport* ZRK_ClsReport::Clone()
{
    // The image is the one complete description of a report, so a copy goes
    // through it rather than through a second, hand-kept list of members.
    std::vector<uint8_t> image;
    WPQ_ReportFileWriter writer;
    uint32_t code = 0;
    try {
        if (!writer.OpenMemory(&image, &code) || !WPQ_ReportCodec::Write(*this, writer, nullptr, &code) ||
            !writer.Commit(&code))
            return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The copy shares the two configuration pointers, which a report does not own.
    ZRK_ClsReport* copy = new (std::nothrow) ZRK_ClsReport(m_config, m_userConfig);
    // One branch serves a failed allocation, an invalid object and a failed load, as delete
    // accepts null.
    if (!ZRK_IsCreated(copy) || !copy->LoadImage(image.data(), image.size(), 1, &code)) {
        delete copy;
        return nullptr;
    }
    // LoadImage has set m_loaded to 1 in the copy. The flags are put back to those of the source,
    // so a copy of a report just made by a run still counts as current.
    copy->m_saved = m_saved;
    copy->m_loaded = m_loaded;
    return copy;
}
