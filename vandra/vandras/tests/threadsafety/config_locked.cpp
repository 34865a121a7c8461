// expect: pass
// The control case: the configuration lock first, then the task manager's
// and the report store's, and what the lock guards read while it is held.
#include "agents/ZRK_VandraCtrl.h"

int ProbeLocked(ZRK_VandraCtrl* controller)
{
    ZRK_VandraCtrl::ConfigHold config(controller);
    ZRK_ClsTaskManager::Holder tasks(controller->GetTaskManager());
    ZRK_ClsReportManager::Holder store(controller->GetReportManager());
    return controller->GetUserConfig()->GetCommandList() != nullptr && controller->GetBatchCommands() != nullptr;
}
