#pragma once
#include <cstdint>

// Named values kept for inspection; nothing displays them.
class CDebugWatch {
public:
    static constexpr int kMaxEntries = 100;
    struct Entry {
        char name[512];
        uint32_t type;
        void* value;
    };
    void Clear() { count = 0; }
    // The new entry's index, or -1 when the list is full.
    int Add(uint32_t type, const char* name, void* value);
    void Draw() const {}

    Entry entries[kMaxEntries] = {};
    int count = 0;
};

extern CDebugWatch g_DebugWatch;
