// Builds: engine/ may use rules/ (the control case of the probes beside it).
#include "rules/ZRK_SearchRuleList.h"
