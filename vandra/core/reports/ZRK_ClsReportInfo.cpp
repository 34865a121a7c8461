/*
 * Turns a report record into fields of a configuration object and back, and copies records by the
 * same route. Writing and reading both walk one table of keys and members, and overloads chosen by
 * the member's type do the transfer, so the two directions cannot disagree on a key. A copy is
 * written to a temporary object and read back from it, which takes it through the same path check
 * as a record read from a file.
 */
#include "reports/ZRK_ClsReportInfo.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"

#include <new>

namespace
{

void Add(ZRK_ConfigObj* obj, const char* key, const char* text)
{
    obj->AddField(key, text, 0);
}
void Add(ZRK_ConfigObj* obj, const char* key, uint32_t value)
{
    obj->AddField(key, value, 0);
}
void Add(ZRK_ConfigObj* obj, const char* key, uint64_t value)
{
    obj->AddField(key, value, 0);
}

// N comes from the member itself, so the limit passed on is the real size of its array. GetField's
// result is ignored because a missing key must leave the member's current value.
template <size_t N> void Read(ZRK_ConfigObj* obj, const char* key, char (&text)[N])
{
    obj->GetField(key, text, N);
}
void Read(ZRK_ConfigObj* obj, const char* key, uint32_t& value)
{
    obj->GetField(key, &value);
}
void Read(ZRK_ConfigObj* obj, const char* key, uint64_t& value)
{
    obj->GetField(key, &value);
}

} // namespace

// The one table of the record's keys, in the order of the index file.
template <class Self, class Visit> void ZRK_ClsReportInfo::ForEachField(Self& self, Visit&& visit)
{
    // A new member needs a line here and a type that both Add and Read accept.
    visit("ReportId", self.m_reportId);
    visit("CommandId", self.m_commandId);
    visit("FileName", self.m_fileName);
    visit("ReportStatus", self.m_reportStatus);
    visit("AbsTime", self.m_absTime);
    visit("Date", self.m_date);
    visit("Time", self.m_time);
    visit("TotalDirs", self.m_totalDirs);
    visit("TotalFiles", self.m_totalFiles);
    visit("TotalSpace", self.m_totalSpace);
    visit("ProcessedDirs", self.m_processedDirs);
    visit("ProcessedFiles", self.m_processedFiles);
    visit("ProcessedSpace", self.m_processedSpace);
    visit("ExcludedDirs", self.m_excludedDirs);
    visit("ExcludedFiles", self.m_excludedFiles);
    visit("ExcludedSpace", self.m_excludedSpace);
    visit("ReportLevels", self.m_reportLevels);
    visit("FilesPerClass", self.m_filesPerClass);
    visit("ReportTitle", self.m_reportTitle);
    visit("CommandName", self.m_commandName);
    visit("Label", self.m_label);
    visit("InputSignature", self.m_inputSignature);
    visit("InputDescription", self.m_inputDescription);
    visit("HostName", self.m_hostName);
    visit("UserName", self.m_userName);
}

int ZRK_ClsReportInfo::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    ForEachField(*this, [obj](const char* key, const auto& member) { Add(obj, key, member); });
    return 1;
}

int ZRK_ClsReportInfo::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ForEachField(*this, [this, obj](const char* key, auto& member) {
        // The body is compiled for members of different types, so the file name is recognised by
        // address, through void pointers that can be compared for all of them.
        if (static_cast<const void*>(&member) == static_cast<const void*>(&m_fileName)) {
            // A path that does not fit is dropped, never cut: a cut path
            // names another file.
            char path[ZRK_PATH_SIZE] = "";
            if (obj->GetField(key, path, sizeof path)) SetFileName(path);
            return;
        }
        Read(obj, key, member);
    });
    return 1;
}

int ZRK_ClsReportInfo::SetContent(const ZRK_ClsReportInfo* other)
{
    if (!other) return 0;
    ZRK_ConfigObj obj("ReportInfo");
    other->Serialize(&obj);
    return Deserialize(&obj);
}

ZRK_ClsReportInfo* ZRK_ClsReportInfo::Clone() const
{
    auto* copy = new (std::nothrow) ZRK_ClsReportInfo;
    if (!ZRK_IsCreated(copy)) {
        delete copy;
        return nullptr;
    }
    // The result needs no check: SetContent gives 0 only for a null source or object, and neither
    // is null here.
    copy->SetContent(this);
    return copy;
}
