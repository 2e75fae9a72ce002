#pragma once
// The fourteen fighter models: low-poly skinned people bound to the shared skeleton in its
// calibration pose, each with its own build, clothes and head, and one texture.
#include "makedata/FighterRig.h"
#include "makedata/Image.h"
#include "platform/xfile/XScene.h"

#include <string>
#include <vector>

struct FighterModel {
    std::string path;      // the model file, as the game names it
    std::string texture;   // file name beside it
    std::string portrait;  // loading-screen picture
    XMeshData mesh;        // bind-pose positions in model units
    Image image;
    Vec2 eyes[2];  // the texture coordinates the eyes are painted at
};

// In fighter type order 0..13.
std::vector<FighterModel> BuildFighterModels();

// The model's vertices in a pose: positions and normals in model units.
void PoseModel(const XMeshData& mesh, const RigMatrices& pose, std::vector<Vec3>& positions,
               std::vector<Vec3>& normals);
