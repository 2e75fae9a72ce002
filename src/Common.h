#pragma once

// The trace hook at notable steps; it does nothing.
void Trace(const char* message, const char* sourceFile, const char* functionName, int line);
#define TRACE(msg) Trace((msg), __FILE__, __func__, __LINE__)

// Angle of (x, y) in radians, in (-pi/2, 3pi/2].
float AngleOfVector(float x, float y);
