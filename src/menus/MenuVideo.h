#pragma once
// The video options: resolution, texture qualities, filter and dynamic shadows.
#include "ui/UIMenu.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <vector>

class UIButton;
class UICheckBox;
class UIImage;
class UIOption;
class UIText;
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
    // How many filters a device of this largest anisotropy offers; a value between the
    // listed ones offers what the next lower one does, so the list is never empty.
    static int FilterItemCount(uint32_t maxAnisotropy);

    // Fills the resolution option from the display modes and selects the stored size.
    void SetModes(const std::vector<DisplayMode>& modes);
    // The options as the settings hold them.
    void ReadSettings();

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
    UIOption* resolutionOption = nullptr;
    UIText* resolutionLabel = nullptr;
    UIText* qualityLabel = nullptr;
    UIOption* worldOption = nullptr;
    UIText* worldLabel = nullptr;
    UIOption* shadowOption = nullptr;
    UIText* shadowLabel = nullptr;
    UIOption* fighterOption = nullptr;
    UIText* fighterLabel = nullptr;
    UIText* filterLabel = nullptr;
    UIOption* filterOption = nullptr;
    UICheckBox* dynamicShadowsBox = nullptr;
    UIButton* cancelButton = nullptr;
    UIButton* applyButton = nullptr;
    std::vector<DisplayMode> kept;

private:
    void Apply();
};
