// expect: must be acquired before
// Must fail the thread-safety analysis: the task manager's lock is taken
// before the configuration lock, against the server's lock order.
#include "agents/ZRK_VandraCtrl.h"

int ProbeWrongOrder(ZRK_VandraCtrl* controller)
{
    ZRK_ClsTaskManager::Holder tasks(controller->GetTaskManager());
    ZRK_VandraCtrl::ConfigHold config(controller);
    return controller->GetUserConfig()->GetCommandList() != nullptr;
}
