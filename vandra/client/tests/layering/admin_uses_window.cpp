// Must not build: a dialog is given the session, never the window.
#include "window/ZRK_VandraCln.h"
