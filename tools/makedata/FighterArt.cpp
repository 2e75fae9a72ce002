#include "makedata/FighterArt.h"

#include "makedata/FighterAnims.h"
#include "makedata/Raster.h"

#include <algorithm>
#include <cmath>

namespace {

RigMatrices PoseOf(const char* set, float at) {
    const FighterSet* s = FindFighterSet(set);
    return SolvePose(s ? s->pose(at) : BodyPose{});
}

struct Posed {
    std::vector<Vec3> positions, normals;
};

Posed PoseInWorld(const FighterInScene& f) {
    Posed p;
    PoseModel(f.model->mesh, PoseOf(f.set, f.at), p.positions, p.normals);
    return p;
}

}  // namespace

Image DrawFighters(const std::vector<FighterInScene>& fighters, const FighterCamera& camera,
                   int width, int height, int ss, int tones) {
    Raster r(width * ss, height * ss, {0, 0, 0, 0});
    r.tones = tones;
    Mat4 view =
        MatrixLookAtLH(camera.eye * kUnitsPerMetre, camera.target * kUnitsPerMetre, {0, 1, 0});
    Mat4 proj =
        MatrixPerspectiveFovLH(camera.fovDeg * kPi / 180, float(width) / float(height), 10, 5000);
    for (const FighterInScene& f : fighters) {
        Posed p = PoseInWorld(f);
        RasterMesh mesh{&p.positions,           &p.normals,      &f.model->mesh.tex[0],
                        &f.model->mesh.indices, &f.model->image, f.world};
        r.Draw(mesh, view * proj, Vec3Normalize({0.5f, -0.6f, 0.8f}));
    }
    return r.Resolve(ss);
}

FighterCamera FrameFighters(const std::vector<FighterInScene>& fighters, Vec3 dir, float fovDeg,
                            float aspect, float margin) {
    dir = Vec3Normalize(dir);
    const Vec3 right = Vec3Normalize(Vec3Cross({0, 1, 0}, dir)), up = Vec3Cross(dir, right);
    std::vector<Vec3> pts;
    for (const FighterInScene& f : fighters) {
        Posed p = PoseInWorld(f);
        for (const Vec3& v : p.positions)
            pts.push_back(Vec3TransformCoord(v, f.world) * (1 / kUnitsPerMetre));
    }
    const float ty = std::tan(fovDeg * kPi / 360) * (1 - margin), tx = ty * aspect;
    Vec3 centre{};
    for (const Vec3& v : pts) centre += v;
    centre = centre * (1 / float(std::max<size_t>(1, pts.size())));
    float dist = 0;
    // Twice: the distance for the centre, then the centre of what that distance shows.
    for (int pass = 0; pass < 3; ++pass) {
        dist = 0;
        for (const Vec3& v : pts) {
            Vec3 d = v - centre;
            float z = Vec3Dot(d, dir);
            dist = std::max(
                {dist, std::fabs(Vec3Dot(d, right)) / tx - z, std::fabs(Vec3Dot(d, up)) / ty - z});
        }
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const Vec3& v : pts) {
            Vec3 d = v - centre;
            float z = dist + Vec3Dot(d, dir);
            float sx = Vec3Dot(d, right) / z, sy = Vec3Dot(d, up) / z;
            x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy),
            y1 = std::max(y1, sy);
        }
        centre += right * ((x0 + x1) * 0.5f * dist) + up * ((y0 + y1) * 0.5f * dist);
    }
    return {centre - dir * dist, centre, fovDeg};
}

Image FighterCard(const FighterModel& model) {
    // Loose, hands low and elbows out, turned a little toward the light; head to the hips.
    const std::vector<FighterInScene> f{{&model, "idle_02", 0.0f, MatrixIdentity()}};
    const FighterCamera cam{{0.55f, 1.62f, -2.2f}, {0.0f, 1.38f, 0}, 31};
    Image card = DrawFighters(f, cam, kCardWidth, kCardHeight, 3);
    OutlineAlpha(card, 2, {12, 10, 8, 255});
    return card;
}
