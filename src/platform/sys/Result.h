#pragma once
#include <cstdint>

// Engine operations return result codes: negative is a failure.
using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline bool Failed(HResult r) {
    return r < 0;
}
inline bool Succeeded(HResult r) {
    return r >= 0;
}
