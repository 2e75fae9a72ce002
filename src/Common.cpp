/*
 * Holds the shared state's start values and finds a vector's angle from the sign of x.
 */
#include "Common.h"

#include <cmath>

int32_t g_GameState = StateNothing;
int32_t g_MenuInput = MenuInputNone;
WindowHandle g_hWnd = nullptr;

void Trace(const char*, const char*, const char*, int) {}

float AngleOfVector(float x, float y) {
    constexpr float pi = 3.14159274f;
    if (x > 0) return std::atan(y / x);
    if (x < 0) return std::atan(y / x) + pi;
    // With x at 0 there is no quotient to take; (0, 0) counts as pointing down, 3pi/2.
    return y > 0 ? 1.57079637f : 4.71238899f;
}
