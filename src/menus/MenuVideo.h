#pragma once
// The video options: resolution, texture qualities, filter and dynamic shadows.
#include "ui/UIMenu.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <vector>

class UIImage;
class UITexture;

class MenuVideo : public UIMenu {
public:
    MenuVideo();
    void Create() override;
    int Update() override;

    // The sizes the resolution option offers, smallest first, each once, at least 640 wide;
    // the modes may come in any order.
    static std::vector<DisplayMode> KeptModes(std::vector<DisplayMode> modes);
    // The index of width x height in kept, else the last one below the first larger one
    // (the first when that is the first, the last when none is larger); -1 when empty.
    static int SelectedMode(const std::vector<DisplayMode>& kept, int width, int height);

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
