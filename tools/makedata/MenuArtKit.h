#pragma once
// Drawing for the menu pictures: anti-aliased boxes and shapes, the paper, steel and tag
// surfaces that every screen shares, and text in the menus' face.
#include "makedata/Image.h"

#include <string>
#include <vector>

struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};
Col Hex(uint32_t rgb, float a = 1);
Col Mix(Col a, Col b, float t);
Col Shade(Col c, float f);

// Source-over blend of c at coverage 0..1.
void Blend(Image& img, int x, int y, Col c, float cover = 1);
// Clears a rectangle to transparent.
void ClearRect(Image& img, int x, int y, int w, int h);

// Signed distance to a rounded box (negative inside).
float BoxDistance(float px, float py, float x, float y, float w, float h, float radius);

// The shared surfaces.
enum class Surface { Paper, Steel, Tag, Slate };
// A surface box with its border; inset shadows and noise keep it from looking flat.
void SurfaceBox(Image& img, float x, float y, float w, float h, Surface s, float radius = 8,
                uint32_t seed = 1);
// A strip of masking tape centred at (cx, cy), turned by angle (radians).
void Tape(Image& img, float cx, float cy, float w, float h, float angle, uint32_t seed = 3);
// A window cut out of a picture (transparent), with a dark inner frame around it.
void Window(Image& img, float x, float y, float w, float h, float frame = 6);
// A filled convex polygon (points in order), anti-aliased.
void Polygon(Image& img, const float* xy, int count, Col c);
void Disc(Image& img, float cx, float cy, float r, Col c);
void Ring(Image& img, float cx, float cy, float r, float width, Col c);
// A thick line with round ends.
void Stroke(Image& img, float x0, float y0, float x1, float y1, float width, Col c);

enum class Align { Left, Center, Right };
// Text in the menus' face; y is the top of the line box. Returns the drawn width.
int DrawLabel(Image& img, const std::u16string& text, float x, float y, int height, Col c,
              Align align = Align::Left, int weight = 1000, float shadow = 0);

// The width DrawLabel would draw the text at.
int LabelWidth(const std::u16string& text, int height, int weight = 1000);

// A painted picture of an arena (0..7), 400 x 300.
Image ArenaScene(int location);
// The location screen's sheet: its board and the 400 x 300 cards of the eight places, painted
// when no cards are given.
Image LocationSheet(const std::vector<Image>* cards);
