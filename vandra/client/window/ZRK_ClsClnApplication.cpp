/*
 * Builds the Qt application object and gives it the name vandrac.
 */
#include "window/ZRK_ClsClnApplication.h"

ZRK_ClsClnApplication::ZRK_ClsClnApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("vandrac");
}

ZRK_ClsClnApplication::~ZRK_ClsClnApplication() = default;
