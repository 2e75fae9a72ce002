/*
 * Edits the global video settings through controls that hold their own values until the player
 * applies them. Create builds the controls, fills the lists that depend on the device, then copies
 * the settings in. Each frame Update draws the screen and runs its controls; cancelling copies the
 * settings in again, while applying writes the controls back. A changed resolution goes through a
 * graphics restart, any other change just closes the screen.
 */
#include "menus/MenuVideo.h"

#include "Config.h"
#include "engine/render/Render.h"
#include "Common.h"
#include "menus/ScreenParts.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>
#include <cstdio>

namespace {

// Fixed names, the same in every language.
const char16_t* const kFilterNames[] = {u"dwuliniowe",      u"trójliniowe",     u"anizotropowe x2",
                                        u"anizotropowe x4", u"anizotropowe x8", u"anizotrop... x16",
                                        u"anizotrop... x32"};

UIOption* AddOption(UIMenu& screen, float rotation, float x, float y,
                    std::initializer_list<const char16_t*> keys) {
    auto* o = new UIOption(rotation, x, y, 1, 1);
    int i = 0;
    // Items are numbered from 0 in key order, and ReadSettings and Apply convert between these
    // positions and the stored qualities. Adding or reordering keys therefore changes what a
    // stored value means.
    for (const char16_t* key : keys) o->AddItem(GetMenuText(key, nullptr), i++);
    screen.AddControl(o);
    return o;
}

}  // namespace

MenuVideo::MenuVideo() : UIMenu("video") {
    Create();
}

void MenuVideo::Create() {
    texture = new UITexture("Textures\\menu\\video.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
    const auto label = [&](float rot, float x, float y, const char16_t* key) {
        return AddLabel(*this, rot, x, y, 300, 50, key, 0.6f, kUIFormatVCenter);
    };
    resolutionOption = new UIOption(0, 650, 150, 1, 1);
    AddControl(resolutionOption);
    resolutionLabel = label(0.1f, 425, 150, u"MV_RESOLUTION");
    qualityLabel = label(-0.045f, 425, 210, u"MV_QUALITY");
    worldOption = AddOption(*this, -0.0876f, 650, 270,
                            {u"MV_QUALITY0", u"MV_QUALITY1", u"MV_QUALITY2", u"MV_QUALITY3"});
    worldLabel = label(0.02f, 465, 270, u"MV_QUALITYWORLD");
    // This list has no MV_QUALITY2, so it holds three items, and its setting is mirrored around 2
    // where the other two qualities use 3.
    shadowOption =
        AddOption(*this, -0.071f, 650, 330, {u"MV_QUALITY0", u"MV_QUALITY1", u"MV_QUALITY3"});
    shadowLabel = label(0.034f, 465, 330, u"MV_QUALITYSHADOWS");
    fighterOption = AddOption(*this, 0, 650, 390,
                              {u"MV_QUALITY0", u"MV_QUALITY1", u"MV_QUALITY2", u"MV_QUALITY3"});
    fighterLabel = label(0.05f, 465, 390, u"MV_QUALITYFIGHTERS");
    filterLabel = label(0.01f, 425, 450, u"MV_FILTR");
    filterOption = new UIOption(0.05f, 650, 450, 1, 1);
    AddControl(filterOption);
    dynamicShadowsBox = new UICheckBox(-0.067f, 425, 510, 300, 50,
                                       GetMenuText(u"MV_DYNAMICSHADOWS", nullptr), 0, 1, 1);
    AddControl(dynamicShadowsBox);
    cancelButton = AddTextButton(*this, 0.05f, 50, 600, 256, 100, u"M_CANCEL", 0, 0, 256, 100,
                                 texture, true, 1.5f);
    applyButton = AddTextButton(*this, -0.03f, 50, 500, GetLanguage() == LanguageHU ? 300 : 256,
                                100, u"M_APPLY", 0, 105, 256, 95, texture, true, 1.5f);

    SetModes(GfxDevice::ListDisplayModes());
    // Without device caps the anisotropy counts as 1, which leaves the first two filters.
    const int filters = FilterItemCount(g_pDeviceCaps ? g_pDeviceCaps->maxAnisotropy : 1);
    for (int i = 0; i < filters; ++i) filterOption->AddItem(kFilterNames[i], i);
    // Changes the setting itself, before ReadSettings uses it as a list index. With a maximum
    // anisotropy of 4 there are four filters, so a stored 6 becomes 3.
    g_VideoSettings.textureFilter = std::min(g_VideoSettings.textureFilter, filters - 1);
    ReadSettings();
}

void MenuVideo::SetModes(const std::vector<DisplayMode>& modes) {
    // Item i of the option stands for kept[i]; Apply relies on this, so the two must be refilled
    // together.
    kept = KeptModes(modes);
    resolutionOption->ClearItems();
    for (size_t i = 0; i < kept.size(); ++i) {
        char item[32];
        std::snprintf(item, sizeof item, "%dx%d", kept[i].width, kept[i].height);
        // The text is plain ASCII such as 1024x768, so widening it char by char gives correct
        // UTF-16.
        std::u16string wide(item, item + std::char_traits<char>::length(item));
        resolutionOption->AddItem(wide.c_str(), int(i));
    }
    resolutionOption->list->selected =
        SelectedMode(kept, g_VideoSettings.width, g_VideoSettings.height);
}

void MenuVideo::ReadSettings() {
    const VideoSettings& v = g_VideoSettings;
    // Stored qualities run against the list order: a stored 3 selects item 0, a stored 1 selects
    // item 2. Apply does the same subtraction to get back.
    worldOption->list->SetIndex(3 - v.worldTextureQuality);
    fighterOption->list->SetIndex(3 - v.fighterTextureQuality);
    shadowOption->list->SetIndex(2 - v.shadowTextureQuality);
    dynamicShadowsBox->checked = v.dynamicShadows;
    filterOption->list->SetIndex(v.textureFilter);
    resolutionOption->list->selected = SelectedMode(kept, v.width, v.height);
}

int MenuVideo::FilterItemCount(uint32_t maxAnisotropy) {
    int count = 2;
    // Each doubling within the limit adds one filter to the two basic ones: 1 gives 2, 12 gives 5
    // (for 2, 4 and 8), 32 or more gives 7, the length of kFilterNames.
    for (uint32_t a = 2; a <= 32 && a <= maxAnisotropy; a *= 2) ++count;
    return count;
}

void MenuVideo::Apply() {
    VideoSettings& v = g_VideoSettings;
    v.worldTextureQuality = 3 - worldOption->list->selected;
    v.fighterTextureQuality = 3 - fighterOption->list->selected;
    v.shadowTextureQuality = 2 - shadowOption->list->selected;
    v.dynamicShadows = dynamicShadowsBox->checked;
    v.textureFilter = filterOption->list->selected;
    const int i = resolutionOption->list->selected;
    // The selection is -1 when no mode was kept, hence the range check. An unchanged size skips
    // the restart.
    if (i >= 0 && i < int(kept.size()) &&
        (kept[size_t(i)].width != v.width || kept[size_t(i)].height != v.height)) {
        v.width = kept[size_t(i)].width;
        v.height = kept[size_t(i)].height;
        // The restart rebuilds every screen and shows the options again.
        g_Shell.restartGraphics(false);
        return;
    }
    Hide();
}

int MenuVideo::Update() {
    DrawControls();
    UIMenu::Update();
    if (cancelButton->Update() == 2) {
        // Puts the stored values back into the controls, so dropped edits don't show when the
        // screen is opened again.
        ReadSettings();
        Hide();
    }
    if (applyButton->Update() == 2) Apply();
    // Resolution and texture qualities can be changed only in the menu state; the filter and
    // dynamic shadows stay available elsewhere. Set again each frame, before the options update.
    const uint8_t inMenus = g_GameState == StateMenus ? 1 : 0;
    for (UIControl* c : std::initializer_list<UIControl*>{
             fighterOption, resolutionOption, shadowOption, worldOption, fighterLabel,
             resolutionLabel, shadowLabel, worldLabel, qualityLabel})
        c->enabled = inMenus;
    fighterOption->Update();
    resolutionOption->Update();
    shadowOption->Update();
    worldOption->Update();
    dynamicShadowsBox->Update();
    filterOption->Update();
    return 0;
}

std::vector<DisplayMode> MenuVideo::KeptModes(std::vector<DisplayMode> modes) {
    // Sorting by width, then height, puts equal sizes next to each other, so the loop below need
    // only compare with the last one kept.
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
    // Needs the ascending order of KeptModes. With 800x600, 1024x768 and 1280x1024 kept, a wanted
    // 1152x864 meets its first larger mode at index 2 and selects 1, that is 1024x768.
    for (size_t i = 0; i < kept.size(); ++i) {
        const DisplayMode& m = kept[i];
        if (m.width > width || (m.width == width && m.height > height))
            return i == 0 ? 0 : int(i) - 1;
    }
    return int(kept.size()) - 1;
}
