// Must not build: base/ lies below widgets/.
#include "widgets/ZRK_StatusLabel.h"
