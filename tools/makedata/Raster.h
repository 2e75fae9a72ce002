#pragma once
// A small software rasterizer for pictures drawn from meshes: depth-tested, textured,
// lit triangles. Plain float arithmetic in a fixed order, so a picture comes out the same
// on every run.
#include "makedata/Image.h"
#include "platform/math/Math3D.h"

#include <vector>

struct RasterMesh {
    const std::vector<Vec3>* positions;
    const std::vector<Vec3>* normals;
    const std::vector<Vec2>* uvs;  // may be null
    const std::vector<uint32_t>* indices;
    const Image* texture;  // may be null: white
    Mat4 world;
};

class Raster {
public:
    Raster(int width, int height, Rgba background);
    // Draws with the camera's view-projection; the light falls along lightDir.
    void Draw(const RasterMesh& mesh, const Mat4& viewProjection, Vec3 lightDir);
    // Averages factor x factor blocks; pixels nothing covered keep the background's alpha.
    Image Resolve(int factor) const;

    // Above 0: the light falls into this many flat bands, with a dark band at the edges and
    // dots screening the darkest.
    int tones = 0;

    int width, height;
    Image color;
    std::vector<float> depth;
    std::vector<uint8_t> covered;
};

struct RasterCamera {
    Vec3 eye, target;
    float fovDeg;
};
// The camera that frames every point (in the picture's world units) in a picture of the given
// aspect, looking along dir, with margin as a fraction of the frame left clear all round.
RasterCamera FramePoints(const std::vector<Vec3>& points, Vec3 dir, float fovDeg, float aspect,
                         float margin);
// Its view-projection, near and far planes fitted to the units.
Mat4 CameraViewProjection(const RasterCamera& camera, float aspect, float zNear, float zFar);

// Darkens the transparent pixels next to opaque ones into an outline of the given width.
void OutlineAlpha(Image& image, int width, Rgba colour);
