#pragma once
// A small fighter skeleton with every animation set the move table binds, and one small
// model for every fighter type, written into the working folder.
#include "platform/math/Math3D.h"

#include <string>
#include <vector>

// Every animation set name the move table binds, in first-use order.
const std::vector<std::string>& FixtureSetNames();
// The period the fixture gives set i of FixtureSetNames().
double FixtureSetPeriod(size_t index);
// The skeleton frame positions of the calibration pose, in metres (model units x 0.008).
Vec3 FixtureJointMetres(const char* frame);

struct SkeletonOptions {
    std::string missingSet;    // a set name left out
    std::string missingFrame;  // a frame left out (its children go with it)
};
bool WriteFighterFixture(const SkeletonOptions& options = {});
