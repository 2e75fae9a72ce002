/*
 * Builds captioned controls for a screen, looking up each caption by key and handing the new
 * control to the screen, and opens dialogs by refilling a text box that already exists.
 */
#include "menus/ScreenParts.h"

#include "ui/Text.h"
#include "ui/UIControls.h"
#include "ui/UIMenu.h"

UIButton* AddTextButton(UIMenu& screen, float rotation, float x, float y, float width, float height,
                        const char16_t* key, float srcX, float srcY, float srcWidth,
                        float srcHeight, UITexture* texture, bool white, float labelScale) {
    auto* b = new UIButton(rotation, x, y, width, height, GetMenuText(key, nullptr), srcX, srcY,
                           srcWidth, srcHeight, texture, 1, 1);
    if (white) b->SetTextColor(0xFFFFFFFFu);
    // The constructor takes no label scale, so it is set on the finished button's label.
    b->label->scale = labelScale;
    screen.AddControl(b);
    return b;
}

UIText* AddLabel(UIMenu& screen, float rotation, float x, float y, float width, float height,
                 const char16_t* key, float scale, uint32_t format, const char16_t* fallback) {
    auto* t =
        new UIText(rotation, x, y, width, height, GetMenuText(key, fallback), scale, format, 0);
    screen.AddControl(t);
    return t;
}

void OpenDialog(uint8_t& pending, UIText* box, const char16_t* key) {
    pending = 1;
    box->SetText(GetMenuText(key, nullptr), -1);
    // Nothing may hold the focus at this moment, hence the null test.
    if (g_FocusedControl) g_FocusedControl->Unfocus();
}
