#pragma once
// Every picture of a fighter is drawn here from the fighter's own model, texture and poses:
// the fighter-choice cards, the loading screen's renders, the comic's figures and the contact
// sheets, so that no two of them can disagree.
#include "makedata/FighterModels.h"
#include "makedata/Image.h"
#include "makedata/Raster.h"

#include <vector>

// A posed model placed in a picture's world: model units, the model facing -z.
struct FighterInScene {
    const FighterModel* model;
    const char* set;  // animation set, and the fraction of its period
    float at;
    Mat4 world;
};

// Eye and target in metres.
using FighterCamera = RasterCamera;

// Fills the picture with the fighters, lit like the menus' renders. With tones above 0 the
// light falls into that many flat bands, as a comic colours a figure. Clear where nothing is.
Image DrawFighters(const std::vector<FighterInScene>& fighters, const FighterCamera& camera,
                   int width, int height, int supersample, int tones = 0);

// The camera that frames the posed fighters whole in a picture of the given aspect, looking
// along dir (from the eye toward the fighters), with margin as a fraction of the frame.
FighterCamera FrameFighters(const std::vector<FighterInScene>& fighters, Vec3 dir, float fovDeg,
                            float aspect, float margin);

// The fighter-choice card: a three-quarter view from the head to the thighs.
constexpr int kCardWidth = 200, kCardHeight = 300;
Image FighterCard(const FighterModel& model);
