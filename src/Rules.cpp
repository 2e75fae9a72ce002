// Least body until the match rules land: no phase advances.
#include "Rules.h"

void Rules() {}
