// Must build: a web page reads the controller's configurations and starts
// tasks.
#include "agents/ZRK_VandraCtrl.h"
