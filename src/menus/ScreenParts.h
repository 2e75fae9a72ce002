#pragma once
// Pieces the screens build from: captioned buttons and labels from the language file, and
// the opening of a question or message box over the asking screen.
#include <cstdint>

class UIMenu;
class UIButton;
class UIText;
class UITexture;

// A button captioned with the language text of key; white labels when white is set.
UIButton* AddTextButton(UIMenu& screen, float rotation, float x, float y, float width, float height,
                        const char16_t* key, float srcX, float srcY, float srcWidth,
                        float srcHeight, UITexture* texture, bool white, float labelScale);
// A text of the language file, not selectable.
UIText* AddLabel(UIMenu& screen, float rotation, float x, float y, float width, float height,
                 const char16_t* key, float scale, uint32_t format,
                 const char16_t* fallback = nullptr);
// Opens the dialog whose text is box: marks it pending, sets its text and takes the focus off.
void OpenDialog(uint8_t& pending, UIText* box, const char16_t* key);
