#include "menus/MenuVideo.h"

#include "ui/UIControl.h"
#include <algorithm>

MenuVideo::MenuVideo() : UIMenu("video") {
    Create();
}

void MenuVideo::Create() {
    texture = new UITexture("Textures\\menu\\video.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
}

int MenuVideo::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

std::vector<DisplayMode> MenuVideo::KeptModes(std::vector<DisplayMode> modes) {
    std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    std::vector<DisplayMode> kept;
    for (const DisplayMode& m : modes) {
        if (m.width < 640) continue;
        if (kept.empty() || m.width > kept.back().width || m.height > kept.back().height)
            kept.push_back(m);
    }
    return kept;
}

int MenuVideo::SelectedMode(const std::vector<DisplayMode>& kept, int width, int height) {
    if (kept.empty()) return -1;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].width == width && kept[i].height == height) return int(i);
    for (size_t i = 0; i < kept.size(); ++i) {
        const DisplayMode& m = kept[i];
        if (m.width > width || (m.width == width && m.height > height))
            return i == 0 ? 0 : int(i) - 1;
    }
    return int(kept.size()) - 1;
}
