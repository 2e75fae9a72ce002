#pragma once
// A small painter for illustrations: antialiased polygons, glows, haze, grain and lettering
// on a float canvas. Plain float arithmetic in a fixed order, so a picture is the same on
// every run.
#include "makedata/Image.h"

#include <string>
#include <vector>

struct Col {
    float r = 0, g = 0, b = 0;
};
Col Lerp(Col a, Col b, float t);
Col operator*(Col c, float k);
Col operator+(Col a, Col b);

struct Pt {
    float x, y;
};

class Canvas {
public:
    Canvas(int w, int h, Col fill = {});
    // Top to bottom gradient over rows y0..y1 (rows outside take the end colours).
    void Gradient(Col top, Col bottom, float y0, float y1);
    // Fills a polygon (non-zero winding) with coverage antialiasing.
    void Poly(const std::vector<Pt>& points, Col c, float alpha = 1);
    void Rect(float x0, float y0, float x1, float y1, Col c, float alpha = 1);
    void Line(Pt a, Pt b, float width, Col c, float alpha = 1);
    void Ellipse(float cx, float cy, float rx, float ry, Col c, float alpha = 1);
    // Light added around a point, falling off smoothly to nothing at the radius.
    void Glow(float cx, float cy, float rx, float ry, Col c, float strength);
    // Per-pixel brightness noise of the given amount, like paint grain.
    void Grain(float amount, uint32_t seed);
    // Darkens toward the corners.
    void Vignette(float strength);
    // A word in a bold face, centred on cx with its baseline at y: fill graded from top to
    // bottom, a dark outline and a soft drop shadow.
    bool Lettering(const std::u32string& text, float cx, float baseline, int height, Col top,
                   Col bottom, int outline, int tracking = 4,
                   const std::string& family = "Liberation Sans");
    void Blend(int x, int y, Col c, float a);
    // Opaque, or with the cover of what was painted as alpha (over a black canvas).
    Image ToImage(bool withAlpha = false) const;

    int width, height;
    std::vector<Col> px;
    std::vector<float> cover;
};

// A repeatable pseudo-random value in 0..1 for an integer.
float Scatter(uint32_t n);
