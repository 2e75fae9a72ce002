/*
 * Fills one directory with the game's data by running a fixed table of writers in order, each
 * given the same root. The order matters: location cards and comic slides are drawn from what
 * earlier entries wrote.
 */
#include "makedata/MakeData.h"

#include "platform/fs/Path.h"

#include <cstdio>

bool WriteDataTree(const std::string& dir) {
    if (!FsCreateDirectories(dir)) {
        std::fprintf(stderr, "makedata: cannot create %s\n", dir.c_str());
        return false;
    }
    struct Writer {
        const char* name;
        bool (*write)(const std::string&);
    };
    const Writer writers[] = {
        {"engine textures", WriteEngineTextures},
        {"language file", WriteLang},
        {"fighter skeleton", WriteSkeleton},
        {"fighter models", WriteFighterModels},
        {"fighter portraits", WritePortraits},
        {"weapons", WriteWeapons},
        {"engine cube maps", WriteEngineMaps},
        {"locations", WriteLocations},
        {"effects", WriteEffects},
        {"sounds", WriteSounds},
        {"intro video", WriteIntroVideo},
        {"menu art", WriteMenuArt},
        {"arenas", WriteArenas},
        // Last: drawn from the arenas with everything they show.
        {"location cards", WriteLocationCards},
        {"comic slides", WriteComicSlides},
    };
    bool ok = true;
    for (const Writer& w : writers) {
        // A failure does not stop the loop, so one run reports each writer that fails, and later
        // ones still run on an incomplete tree.
        if (!w.write(dir)) {
            std::fprintf(stderr, "makedata: writing %s failed\n", w.name);
            ok = false;
        }
    }
    // False can leave a partly written tree, as nothing is removed here.
    return ok;
}
