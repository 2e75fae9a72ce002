#pragma once
// RGBA images for the generated data, written as JPEG or PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Image() = default;
    Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Smooth value noise in 0..1, repeating every period cells.
float TileNoise(float x, float y, int period, uint32_t seed);

// Writes to dir/relativePath, creating the folders on the way.
bool WriteJpg(const std::string& dir, const std::string& relativePath, const Image& image,
              int quality = 90);
bool WritePng(const std::string& dir, const std::string& relativePath, const Image& image);
// Writes bytes to dir/relativePath, creating the folders on the way.
bool WriteDataFile(const std::string& dir, const std::string& relativePath,
                   const std::vector<uint8_t>& bytes);
// What dir/relativePath holds; empty when it cannot be read.
std::vector<uint8_t> ReadDataFile(const std::string& dir, const std::string& relativePath);
// Creates the folders of dir/relativePath's parent.
bool MakeParentDirs(const std::string& dir, const std::string& relativePath);
// A picture to make and write (JPEG when the path ends in .jpg, else PNG).
struct PictureJob {
    std::string path;
    std::function<Image()> make;
};
// Makes and writes the pictures on a few threads; each file is the same whatever the order.
bool WritePictures(const std::string& dir, const std::vector<PictureJob>& jobs);
std::string JoinDataPath(const std::string& dir, const std::string& relativePath);
