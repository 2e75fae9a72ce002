/*
 * Poses fighters' meshes on the processor and rasterises them into a picture. A fighter's set and
 * fraction become rig matrices, PoseModel deforms the mesh with them, and the fighter's world
 * matrix places the result. Framing runs the same posing, so it measures the very vertices that
 * get drawn. Meshes are in model units and cameras in metres, so values are converted wherever the
 * two meet.
 */
#include "makedata/FighterArt.h"

#include "makedata/FighterAnims.h"

#include <algorithm>
#include <cmath>

namespace {

RigMatrices PoseOf(const char* set, float at) {
    const FighterSet* s = FindFighterSet(set);
    // An unknown set name falls back to a default BodyPose instead of failing.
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
    const Mat4 viewProjection = CameraViewProjection(
        {camera.eye * kUnitsPerMetre, camera.target * kUnitsPerMetre, camera.fovDeg},
        float(width) / float(height), 10, 5000);
    for (const FighterInScene& f : fighters) {
        // Must outlive the Draw call: the mesh below holds pointers into its vectors.
        Posed p = PoseInWorld(f);
        RasterMesh mesh{&p.positions,           &p.normals,      &f.model->mesh.tex[0],
                        &f.model->mesh.indices, &f.model->image, f.world};
        r.Draw(mesh, viewProjection, Vec3Normalize({0.5f, -0.6f, 0.8f}));
    }
    return r.Resolve(ss);
}

FighterCamera FrameFighters(const std::vector<FighterInScene>& fighters, Vec3 dir, float fovDeg,
                            float aspect, float margin) {
    std::vector<Vec3> pts;
    for (const FighterInScene& f : fighters) {
        Posed p = PoseInWorld(f);
        // World matrices work in model units; the division brings points back to the camera's
        // metres.
        for (const Vec3& v : p.positions)
            pts.push_back(Vec3TransformCoord(v, f.world) * (1 / kUnitsPerMetre));
    }
    return FramePoints(pts, dir, fovDeg, aspect, margin);
}

Image FighterCard(const FighterModel& model) {
    // Loose, hands low and elbows out, turned a little toward the light; head to the hips.
    const std::vector<FighterInScene> f{{&model, "idle_02", 0.0f, MatrixIdentity()}};
    const FighterCamera cam{{0.55f, 1.62f, -2.2f}, {0.0f, 1.38f, 0}, 31};
    Image card = DrawFighters(f, cam, kCardWidth, kCardHeight, 3);
    OutlineAlpha(card, 2, {12, 10, 8, 255});
    return card;
}
