/*
 * Sorts the records of one host into inputs by signature, and writes and reads that grouping as a
 * configuration object. AnalyzeReport is called once per record and passes it on to the matching
 * input, making the input first if needed. Serialize writes the host's own fields and an
 * "InputList" section with one child per input; Deserialize reads the same field names back, so
 * the two must change together.
 */
#include "reports/ZRK_ClsReportHost.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"

#include <new>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

ZRK_ClsReportHost::ZRK_ClsReportHost(const char* hostName)
{
    ZRK_SetText(m_hostName, hostName);
    ZRK_SetText(m_displayName, hostName);
}

ZRK_ClsReportHost::~ZRK_ClsReportHost()
{
    ClearInputList();
}

int ZRK_ClsReportHost::ClearInputList()
{
    // Frees the inputs while the items still point to them; the items go afterwards.
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    return m_inputs.Clear();
}

int ZRK_ClsReportHost::AnalyzeReport(ZRK_ClsReportInfo* info)
{
    ZRK_ClsReportInput* input = nullptr;
    // Inputs are found by item name, which is why a new one must be named below before a later
    // record can join it.
    if (!m_inputs.GetItem(info->GetInputSignature(), &input)) {
        input = new (std::nothrow)
            ZRK_ClsReportInput(info->GetInputSignature(), info->GetInputDescription(), info->GetReportTitle());
        uint32_t id = 0;
        // Until the add succeeds the input belongs to this method, so it can be deleted here. Once
        // listed it belongs to the list and must not be deleted on a later failure.
        if (!ZRK_IsCreated(input) || !m_inputs.AddItemToTail(input, &id)) {
            delete input;
            REPORT(ZRK_LEVEL_ERROR, "Cannot create SQL report input object");
            return 0;
        }
        // An empty signature cannot name the item; the input stays listed, as
        // everything an analysis built before a failure does.
        if (!m_inputs.SetItemName(id, info->GetInputSignature())) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::AnalyzeReport: Cannot set report input name");
            return 0;
        }
        input->SetInputId(id);
    }
    return input->AddReport(info);
}

int ZRK_ClsReportHost::Serialize(ZRK_ConfigObj* obj)
{
    obj->AddField("HostId", m_hostId, 0);
    obj->AddField("HostName", m_hostName, 0);
    obj->AddField("DisplayName", m_displayName, 0);
    obj->AddField("Selected", m_selected, 0);
    return SerializeInputList(obj);
}

int ZRK_ClsReportHost::SerializeInputList(ZRK_ConfigObj* obj)
{
    ZRK_ConfigObj* section = obj->AddConfigObj("InputList");
    if (!section) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::SerializeInputList: input list config object is invalid");
        return 0;
    }
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext()) {
        char name[16];
        // The child is named by the input's id in decimal, so input 3 becomes "3"; the longest
        // 32-bit value has ten digits and fits the buffer.
        ZRK_Format(name, sizeof name, "%u", item->GetValue()->GetInputId());
        ZRK_ConfigObj* child = section->AddConfigObj(name);
        if (!child) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::SerializeInputList: Cannot create report input config object");
            return 0;
        }
        if (!item->GetValue()->Serialize(child)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::SerializeInputList: Cannot serialize report input object");
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsReportHost::Deserialize(ZRK_ConfigObj* obj)
{
    // Old inputs go first, so reading a second payload replaces the inputs instead of adding to
    // them.
    ClearInputList();
    obj->GetField("HostId", &m_hostId);
    obj->GetField("HostName", m_hostName, sizeof m_hostName);
    obj->GetField("DisplayName", m_displayName, sizeof m_displayName);
    obj->GetField("Selected", &m_selected);
    ZRK_ConfigObj* section = obj->GetConfigObj("InputList");
    // A payload without the section is accepted and gives a host without inputs.
    return section ? DeserializeInputList(section) : 1;
}

int ZRK_ClsReportHost::DeserializeInputList(ZRK_ConfigObj* obj)
{
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child) continue;
        auto* input = new (std::nothrow) ZRK_ClsReportInput;
        if (!ZRK_IsCreated(input)) {
            delete input;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::DeserializeInputList: cannot create report input object");
            return 0;
        }
        // The input must be read before it is added, because its item id comes out of the payload.
        // Inputs added before a failure stay in the list.
        if (!input->Deserialize(child) || !m_inputs.AddItemToTail(input, input->GetInputId())) {
            delete input;
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::DeserializeInputList: Cannot deserialize report input object");
            return 0;
        }
    }
    return 1;
}
