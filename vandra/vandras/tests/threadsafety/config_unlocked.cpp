// expect: requires holding mutex
// Must fail the thread-safety analysis: the user configuration is read
// without the controller's configuration lock.
#include "agents/ZRK_VandraCtrl.h"

int ProbeUnlockedRead(ZRK_VandraCtrl* controller)
{
    return controller->GetUserConfig()->GetCommandList() != nullptr;
}
