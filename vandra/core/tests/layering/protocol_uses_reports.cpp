// Must build: the connection's typed requests carry the report store's index
// and views.
#include "reports/ZRK_ClsReportIndex.h"
