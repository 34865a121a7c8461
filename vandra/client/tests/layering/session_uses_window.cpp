// Must not build: the session lies below the window that owns it.
#include "window/ZRK_VandraCln.h"
