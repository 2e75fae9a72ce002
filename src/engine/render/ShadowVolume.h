#pragma once
// Stencil shadow volumes built on the CPU. Every lit face casts a prism away from the light:
// the face pulled back along its corners' normals, the same far from the light, and sides
// only where the lit surface ends (the sides two lit neighbours share cancel in the count).
#include <cstdint>
#include <vector>

#include "platform/math/Math3D.h"

struct ShadowLight {
    Vec3 dir{0, 1, 0};  // towards the light, unit
    // Volumes reach no lower than this when it is known: nothing below takes a shadow.
    float floor = 0;
    bool floorKnown = false;
    bool operator==(const ShadowLight& o) const {
        return dir == o.dir && floor == o.floor && floorKnown == o.floorKnown;
    }
};
// From the light's vector (straight down without one) and the arena's floor as the shadow
// effect takes them: floor height in x, y 1 where it is known.
ShadowLight MakeShadowLight(const Vec4& light, const Vec4& shadowFloor);

// Triangles in world space, wound so that their front faces face out of the volumes, and a box
// around the volumes of each caster (each call of Build).
struct ShadowVolume {
    struct Box {
        Vec3 lo, hi;
    };
    std::vector<Vec3> triangles;
    std::vector<Box> boxes;
    void Clear() {
        triangles.clear();
        boxes.clear();
    }
    bool Empty() const { return triangles.empty(); }
    // Appends the volumes of `faces` faces from `adjacency` (six indices a face: corners at
    // 0, 2, 4, across each edge at 1, 3, 5, the edge's own corner where no neighbour is),
    // over corners and normals already placed in the world.
    void Build(const ShadowLight& light, const Vec3* positions, const Vec3* normals,
               const uint32_t* adjacency, size_t faces);
    void Append(const ShadowVolume& other);
};

// A prop's volume kept while it, and the light, stay where they were.
struct CachedShadowVolume {
    ShadowVolume volume;
    Mat4 world;
    ShadowLight light;
    bool valid = false;
    bool Matches(const Mat4& w, const ShadowLight& l) const;
    void Store(const Mat4& w, const ShadowLight& l);
};
