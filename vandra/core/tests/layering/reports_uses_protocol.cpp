// Must not build: the report engine works on reports in hand; what speaks to
// a server is above it.
#include "protocol/ZRK_VandraInterface.h"
