#pragma once
// Temporary files and small scenes for the mesh tests.
#include "platform/xfile/XScene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

inline std::string MakeTestDir() {
    const char* base = std::getenv("KESTRUNE_TEST_TMP");
    std::string root = base && *base ? base : "/tmp";
    ::mkdir(root.c_str(), 0755);
    std::string pattern = root + "/xfileXXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    char* dir = ::mkdtemp(buf.data());
    return dir ? std::string(dir) : root;
}

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, text.data(), text.size());
}

// A fresh folder as the working directory for the life of the object.
class ScopedWorkingDir {
public:
    ScopedWorkingDir() {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        dir = MakeTestDir();
        ok = ::chdir(dir.c_str()) == 0;
    }
    ~ScopedWorkingDir() {
        if (::chdir(old.c_str()) != 0) std::perror("chdir");
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

    std::string dir;
    bool ok = false;

private:
    std::string old;
};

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
