// The follow camera's views of the middle of each place's floor, taken all round at its
// starting pitch and the distances two fighters standing apart give it: no fixture of the place
// may stand between the eye and the fighters or round the eye (props move and are left out).
#include <gtest/gtest.h>

#include <ode/ode.h>

#include <cmath>
#include <string>

#include "ShellFixture.h"
#include "engine/physics/PhysObject.h"
#include "engine/physics/PhysWorld.h"
#include "game/GameSettings.h"
#include "game/World.h"

namespace {

bool IsFixture(dGeomID g) {
    dBodyID b = dGeomGetBody(g);
    void* d = b ? dBodyGetData(b) : dGeomGetData(g);
    if (!d) return false;
    int32_t type = static_cast<CPhysObject*>(d)->type;
    return type == PhysStatic || type == PhysWallMesh;
}

void ProbeNear(void* data, dGeomID ray, dGeomID g) {
    bool& hit = *static_cast<bool*>(data);
    if (hit) return;
    if (dGeomIsSpace(g)) {
        dSpaceCollide2(ray, g, data, ProbeNear);
        return;
    }
    dContactGeom c;
    if (IsFixture(g) && dCollide(ray, g, 1, &c, sizeof c) > 0) hit = true;
}

bool FixtureBetween(dSpaceID space, const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    const float length = Vec3Length(d);
    d = d * (1.0f / length);
    dGeomID ray = dCreateRay(nullptr, length);
    dGeomRaySet(ray, from.x, from.y, from.z, d.x, d.y, d.z);
    bool hit = false;
    dSpaceCollide2(ray, reinterpret_cast<dGeomID>(space), &hit, ProbeNear);
    dGeomDestroy(ray);
    return hit;
}

// A fixture closer to the eye than the near plane's corners reach (0.1 m ahead at 60 degrees
// and 4:3), in any of six directions.
bool EyeInFixture(dSpaceID space, const Vec3& eye) {
    const float r = 0.1388f;
    for (const Vec3& d : {Vec3{r, 0, 0}, Vec3{-r, 0, 0}, Vec3{0, r, 0}, Vec3{0, -r, 0},
                          Vec3{0, 0, r}, Vec3{0, 0, -r}})
        if (FixtureBetween(space, eye, eye + d)) return true;
    return false;
}

class CameraSightTest : public ShellMatchFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        ShellMatchFixture::SetUp();
        ASSERT_TRUE(LinkGeneratedDataTree());
    }
};

TEST_P(CameraSightTest, NoFixtureStandsInTheFollowCamerasWay) {
    const int32_t location = GetParam();
    StartMatch(location, 1);
    if (HasFatalFailure()) return;
    dSpaceID space = g_World.physics->space;
    const float pitch = 0.2617994f;
    int blocked = 0;
    std::string first;
    // Fighters 3 to 6 m apart put the eye 4 to 7 m from the point between them.
    for (float x = -4; x <= 4; x += 1)
        for (float z = -2; z <= 2; z += 1)
            for (float distance : {4.0f, 5.5f, 7.0f})
                for (int k = 0; k < 24; ++k) {
                    const float yaw = 6.2831853f * k / 24;
                    const Vec3 look{x, 1, z};
                    const Vec3 eye = look + Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                                 std::cos(yaw) * std::cos(pitch)} *
                                                distance;
                    if (!FixtureBetween(space, eye, look) && !EyeInFixture(space, eye)) continue;
                    if (blocked++ == 0)
                        first = "looking at (" + std::to_string(x) + ", " + std::to_string(z) +
                                ") from " + std::to_string(distance) + " m, yaw step " +
                                std::to_string(k);
                }
    EXPECT_EQ(blocked, 0) << kLocationNames[location] << ", first " << first;
}

// The cage's fence stands nearer the middle than the camera ever comes, and the test room is
// narrower than the camera's reach: both are seen from outside by design.
INSTANTIATE_TEST_SUITE_P(Places, CameraSightTest,
                         ::testing::Values(LocationFabryka, LocationBasen, LocationZlomowisko,
                                           LocationBudowa, LocationParking, LocationBlokowisko),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(kLocationNames[info.param]);
                         });

}  // namespace
