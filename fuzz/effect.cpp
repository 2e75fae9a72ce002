// The effect file reader (techniques, passes, states and code), without building programs.
#include "platform/gfx/Effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    GfxParseEffect(std::string(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
