#pragma once
// Every animation set of the fighters' skeleton, as body poses over the set's period.
#include "makedata/FighterRig.h"

#include <functional>
#include <string>
#include <vector>

struct FighterSet {
    std::string name;
    float period;  // seconds
    bool loop;
    std::function<BodyPose(float)> pose;  // at a fraction 0..1 of the period
};

const std::vector<FighterSet>& FighterSets();
const FighterSet* FindFighterSet(const std::string& name);
