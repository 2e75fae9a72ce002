#pragma once
// Recorded pictures the renderer's frames are held to, in the tests' frames folder.
// KESTRUNE_RECORD_FRAMES=1 has the tests write them instead of comparing.
#include <cstdint>
#include <string>
#include <vector>

bool RecordingFrames();
std::string ReferencePath(const char* name);
// Opaque RGB of `px` (ARGB, rows from the top).
bool WriteReference(const char* name, const std::vector<uint32_t>& px, int w, int h);
bool ReadReference(const char* name, std::vector<uint32_t>& px, int w, int h);
