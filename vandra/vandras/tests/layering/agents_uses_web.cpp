// Must not build: the agents, the task manager and the monitors serve the
// web pages, not the other way round.
#include "web/ZRK_ClsWebSrv.h"
