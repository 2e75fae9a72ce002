#pragma once
#include "Load.h"

// The loading screen the menu manager hands the loader.
extern const LoadingScreenSource kLoadingScreen;
