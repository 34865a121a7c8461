#pragma once
// One host of a report view: its name, the name shown for it, whether it is
// selected, and its inputs (the sources scanned on it) with their reports.
//
// The host owns its inputs. Not copyable (they would be freed twice). No
// lock: used on the thread that uses its view.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "reports/ZRK_ClsReportInput.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_ClsReportHost : public ZRK_Object
{
  public:
    // HostName and DisplayName from hostName; id 0, selected.
    explicit ZRK_ClsReportHost(const char* hostName = "");
    ~ZRK_ClsReportHost() override;
    ZRK_ClsReportHost(const ZRK_ClsReportHost&) = delete;
    ZRK_ClsReportHost& operator=(const ZRK_ClsReportHost&) = delete;

    // Files the record under the input of its signature, made from this
    // record when missing (item named by the signature). 0 with a level 5
    // message when the input cannot be made or named (an empty signature).
    int AnalyzeReport(ZRK_ClsReportInfo* info);
    int ClearInputList();

    // The host object of the view payload. 0 when a part cannot be written.
    int Serialize(ZRK_ConfigObj* obj);
    // Replaces the inputs with those of the payload (unnamed items). 0 when an
    // input cannot be made or read.
    int Deserialize(ZRK_ConfigObj* obj);

    uint32_t GetHostId() const { return m_hostId; }
    void SetHostId(uint32_t id) { m_hostId = id; }
    const char* GetHostName() const { return m_hostName; }
    const char* GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const char* text) { ZRK_SetText(m_displayName, text); }
    int GetSelected() const { return m_selected; }
    void SetSelected(int selected) { m_selected = selected; }
    ZRK_List<ZRK_ClsReportInput*>* GetInputList() { return &m_inputs; }

  protected:
    int SerializeInputList(ZRK_ConfigObj* obj);
    int DeserializeInputList(ZRK_ConfigObj* obj);

  private:
    uint32_t m_hostId = 0;
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_displayName[ZRK_NAME_SIZE] = "";
    ZRK_List<ZRK_ClsReportInput*> m_inputs;
    int m_selected = 1;
};
