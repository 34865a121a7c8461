// Must not build: rules/ sits below engine/, so engine's headers are out of its reach.
#include "engine/ZRK_ClsManager.h"
