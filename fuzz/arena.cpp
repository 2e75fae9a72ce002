// The arena file: the reader on the bytes, then what it read loaded into a world of its own.
#include "engine/physics/PhysWorld.h"
#include "game/ArenaFile.h"
#include "game/World.h"

#include <ode/ode.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ode = dInitODE2(0) != 0;
    (void)ode;
    ArenaFile arena;
    if (Failed(ReadArenaFile(data, size, arena))) {
        if (!arena.objects.empty() || !arena.shapes.empty() || !arena.joints.empty()) abort();
        return 0;
    }
    CWorld world{};
    world.LoadArena("maps\\fuzz.arn", arena);
    world.Unload();
    return 0;
}
