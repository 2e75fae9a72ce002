// Least body until match loading lands: nothing is loaded.
#include "Load.h"

HResult Load() {
    return kFail;
}
void DrawLoadingScreen() {}
