// A shared library that is no package: it exports no package entry.
#include "TestComponent.h"

extern "C" __attribute__((visibility("default"))) int VD_NotAPackage() { return 1; }
