// Pictures drawn from the fighter models: the loading-screen portraits (data) and contact
// sheets of a few poses (for looking at the models and moves).
#include "makedata/FighterArt.h"
#include "makedata/MakeData.h"
#include "makedata/Raster.h"

#include <cmath>

namespace {

// Lays a picture with transparency over the sheet at (ox, oy).
void Composite(Image& sheet, const Image& img, int ox, int oy) {
    // Nothing is clipped here, so the caller has to place the picture wholly inside the sheet.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgba s = img.at(x, y);
            Rgba& d = sheet.at(ox + x, oy + y);
            // The colour is weighted by alpha here, so img must hold unmultiplied colours. Alpha
            // 51 gives a share of 0.2: 200 laid over 70 becomes about 56 + 40 = 96.
            float a = float(s.a) / 255;
            d = {uint8_t(d.r * (1 - a) + s.r * a), uint8_t(d.g * (1 - a) + s.g * a),
                 uint8_t(d.b * (1 - a) + s.b * a), 255};
        }
}

// A sheet cell: the pose whole, seen along dir, at least as far off as minDistance so that
// the usual poses keep one scale.
Image Cell(const FighterModel& m, const char* set, float at, Vec3 dir, float minDistance, int w,
           int h) {
    const std::vector<FighterInScene> f{{&m, set, at, MatrixIdentity()}};
    FighterCamera cam = FrameFighters(f, dir, 40, float(w) / float(h), 0.06f);
    Vec3 d = cam.target - cam.eye;
    float dist = std::sqrt(Vec3Dot(d, d));
    if (dist < minDistance) cam.eye = cam.target - Vec3Normalize(dir) * minDistance;
    return DrawFighters(f, cam, w, h, 2);
}

struct Shot {
    const char* set;
    float at;
};

}  // namespace

bool WritePortraits(const std::string& dir) {
    const int w = 512, h = 768, ss = 2;
    for (const FighterModel& m : BuildFighterModels()) {
        // Three-quarter view of the guard, head to knees.
        Image img = DrawFighters({{&m, "stand", 0.25f, MatrixIdentity()}},
                                 {{0.85f, 1.55f, -2.5f}, {0.02f, 1.3f, 0}, 25}, w, h, ss);
        OutlineAlpha(img, 3, {12, 10, 8, 255});
        if (!WritePng(dir, m.portrait, img)) return false;
    }
    return true;
}

bool WriteFighterSheets(const std::string& dir) {
    // The guard, a punch and two kicks at their hit, a duck and a reaction at its blow.
    const Shot shots[] = {{"stand", 0.25f},
                          {"punch_1_r", 0.3f},
                          {"kick_1", 0.4f},
                          {"kick_2", 0.32f},
                          {"duck", 0.3f},
                          {"jump_kick_1", 0.5f},
                          {"punch_1_reaction", 0.18f},
                          {"kombo_1_atc", 0.2f}};
    const int pw = 256, ph = 384, n = int(std::size(shots));
    std::vector<FighterModel> models = BuildFighterModels();
    for (size_t i = 0; i < models.size(); ++i) {
        const FighterModel& m = models[i];
        Image sheet(pw * n, ph * 2, {70, 72, 78, 255});
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < n; ++k) {
                // Top row from the side (the opponent would stand to the right), bottom
                // row from the front.
                Vec3 dir = row == 0 ? Vec3{1, -0.02f, 0} : Vec3{-1.2f, -0.2f, 3.2f};
                Composite(sheet, Cell(m, shots[k].set, shots[k].at, dir, 3.4f, pw, ph), k * pw,
                          row * ph);
            }
        std::string name = m.path.substr(std::string("Meshes/Fighters/").size());
        name = name.substr(0, name.find('/'));
        if (!WritePng(dir, "sheet_" + name + ".png", sheet)) return false;
    }
    // Many moves of one fighter, from the side.
    const Shot moves[] = {{"block", 0.3f},
                          {"duck_block", 0.3f},
                          {"step_fw", 0.25f},
                          {"run", 0.2f},
                          {"jump_up", 0.5f},
                          {"punch_2", 0.5f},
                          {"punch_weapon_1", 0.3f},
                          {"punch_weapon_1", 0.5f},
                          {"punch_weapon_2", 0.5f},
                          {"duck_kick_2", 0.5f},
                          {"duck_punch_2", 0.3f},
                          {"jump_punch_1", 0.65f},
                          {"kick_1_reaction", 0.18f},
                          {"kick_2_reaction", 0.18f},
                          {"jump_kick_1_reaction", 0.45f},
                          {"pick", 0.5f},
                          {"throw", 0.45f},
                          {"kombo_3_atc", 0.26f},
                          {"kombo_2_atc", 0.3f},
                          {"start_game_1", 0.5f},
                          {"end_round_1", 0.5f},
                          {"end_game_2", 0.3f},
                          {"end_game_3", 0.5f},
                          {"gwiazda", 0.0f}};
    const int cols = 8, rows = int(std::size(moves) + cols - 1) / cols;
    Image all(pw * cols, ph * rows, {70, 72, 78, 255});
    for (size_t k = 0; k < std::size(moves); ++k) {
        Composite(all, Cell(models[1], moves[k].set, moves[k].at, {1, -0.02f, 0}, 3.4f, pw, ph),
                  int(k % cols) * pw, int(k / cols) * ph);
    }
    return WritePng(dir, "sheet_moves.png", all);
}
