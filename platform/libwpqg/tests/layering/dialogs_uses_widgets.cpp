// Builds: dialogs/ may use widgets/ (the control case of the probes beside it).
#include "widgets/ZRK_StatusLabel.h"
