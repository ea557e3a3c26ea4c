/*
 * Entry function that ignores its arguments and returns 0.
 */
#include "WinMain.h"

int WinMain(HINSTANCE, HINSTANCE, const char*, int) { return 0; }
