/*
 * Appends named pointers to a fixed table, refusing entries once it is full and cutting names to
 * 511 characters.
 */
#include "engine/render/DebugWatch.h"

#include <cstring>

CDebugWatch g_DebugWatch;

int CDebugWatch::Add(uint32_t type, const char* name, void* value) {
    if (count >= kMaxEntries) return -1;
    Entry& e = entries[count];
    std::memset(e.name, 0, sizeof e.name);
    if (name) std::strncpy(e.name, name, sizeof e.name - 1);
    e.type = type;
    e.value = value;
    return count++;
}
