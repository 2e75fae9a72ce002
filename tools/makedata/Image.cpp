/*
 * Joins data paths, reads files, makes noise for textures and writes pictures as JPEG or PNG. The
 * single-picture writers create the parent folders and then encode; WritePictures spreads a list
 * of jobs over threads that call those writers. Failures come back as false, or as an empty result
 * when reading.
 */
#include "makedata/Image.h"

#include "platform/fs/Path.h"

#include <stb_image_write.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstdio>

// Only relativePath has its backslashes turned: "out" and "a\b.x" give "out/a/b.x". An empty dir
// adds no leading slash, which would make the path absolute.
std::string JoinDataPath(const std::string& dir, const std::string& relativePath) {
    std::string rel = relativePath;
    for (char& c : rel)
        if (c == '\\') c = '/';
    if (dir.empty()) return rel;
    return dir + "/" + rel;
}

std::vector<uint8_t> ReadDataFile(const std::string& dir, const std::string& relativePath) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(JoinDataPath(dir, relativePath).c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

bool MakeParentDirs(const std::string& dir, const std::string& relativePath) {
    std::string full = JoinDataPath(dir, relativePath);
    size_t slash = full.find_last_of('/');
    // No slash means the file goes into the working folder, so there is nothing to create.
    if (slash == std::string::npos) return true;
    return FsCreateDirectories(full.substr(0, slash));
}

namespace {
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products are
    // fine.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result runs from 0 to 1, both included.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}
}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = Smooth(x - x0), fy = Smooth(y - y0);
    // % keeps the sign in C++, hence the second step: with period 4, cell -1 becomes 3. period
    // must be positive.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    float a = Hash(wrap(x0), wrap(y0), seed), b = Hash(wrap(x0 + 1), wrap(y0), seed);
    float c = Hash(wrap(x0), wrap(y0 + 1), seed), d = Hash(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

bool WriteJpg(const std::string& dir, const std::string& relativePath, const Image& image,
              int quality) {
    if (!MakeParentDirs(dir, relativePath)) return false;
    std::string full = JoinDataPath(dir, relativePath);
    std::vector<uint8_t> rgb(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[i * 3] = image.pixels[i].r;
        rgb[i * 3 + 1] = image.pixels[i].g;
        rgb[i * 3 + 2] = image.pixels[i].b;
    }
    return stbi_write_jpg(full.c_str(), image.width, image.height, 3, rgb.data(), quality) != 0;
}

bool WritePng(const std::string& dir, const std::string& relativePath, const Image& image) {
    if (!MakeParentDirs(dir, relativePath)) return false;
    std::string full = JoinDataPath(dir, relativePath);
    return stbi_write_png(full.c_str(), image.width, image.height, 4, image.pixels.data(),
                          image.width * 4) != 0;
}

bool WritePictures(const std::string& dir, const std::vector<PictureJob>& jobs) {
    // All folders are made before the threads start, so one that cannot be created stops the run
    // before any picture is made.
    for (const PictureJob& j : jobs)
        if (!MakeParentDirs(dir, j.path)) return false;
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        // Each next++ hands out an index once, so no job is done twice. The make functions run at
        // the same time and must not share unguarded state.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Image img = jobs[i].make();
            const std::string& p = jobs[i].path;
            const bool jpg = p.size() > 4 && p.compare(p.size() - 4, 4, ".jpg") == 0;
            // ok only ever turns false; the remaining jobs still run after a failure.
            if (!(jpg ? WriteJpg(dir, p, img, 92) : WritePng(dir, p, img))) ok = false;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return ok;
}
