#pragma once
// Temporary files and small scenes for the mesh tests.
#include "TestSupport.h"
#include "platform/xfile/XScene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A scene of one frame that holds one mesh.
inline XSceneData SceneWithMesh(const char* frameName, XMeshData mesh) {
    XSceneData s;
    XFrameData f;
    f.name = frameName;
    f.meshes.push_back(std::move(mesh));
    s.frames.push_back(std::move(f));
    return s;
}

// A frame moved by t, with its children.
inline XFrameData FrameAt(const char* name, Vec3 t, std::vector<XFrameData> children = {}) {
    XFrameData f;
    f.name = name;
    f.transform = MatrixTranslation(t.x, t.y, t.z);
    f.children = std::move(children);
    return f;
}
