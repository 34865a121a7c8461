/*
 * Stores a task count with a first and last task time in a ZRK_ConfigObj and reads them back under
 * the same three names.
 */
#include "jobs/WPQ_InputUse.h"

#include "ZRK_ConfigObj.h"

int WPQ_InputUse::WriteUse(ZRK_ConfigObj* object) const
{
    // Stops at the first field that fails, so earlier ones may already be in the object.
    return object->AddField("TotalTasks", m_totalTasks, 0) && object->AddField("FirstTaskTime", m_firstTaskTime, 0) &&
           object->AddField("LastTaskTime", m_lastTaskTime, 0);
}

void WPQ_InputUse::ReadUse(const ZRK_ConfigObj* object)
{
    object->GetField("TotalTasks", &m_totalTasks);
    object->GetField("FirstTaskTime", &m_firstTaskTime);
    object->GetField("LastTaskTime", &m_lastTaskTime);
}
