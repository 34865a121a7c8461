// Must not build: the report gets its progress through ZRK_ProgressObj, never from a writer.
#include "writers/ZRK_ClsReporter.h"
