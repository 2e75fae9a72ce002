/*
 * Edits g_SoundSettings in place: each frame the controls' values are copied into it and the
 * volumes applied, so changes are heard at once and there is no cancel. A change of music source
 * stops the old source before the new one starts. The folder text is stored each frame too, but
 * the folder is rescanned only when the source changes to it, the field is left with new text, or
 * the screen closes. The member scanned remembers the text of the last scan and prevents repeats.
 */
#include "menus/MenuSound.h"

#include "Config.h"
#include "engine/sound/GameAudio.h"
#include "menus/ScreenParts.h"
#include "platform/cdaudio/CDAudio.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>

namespace {

// One less than the 255 units of the settings array that are used here, which leaves room for the
// terminator.
constexpr size_t kDirectoryLength = 254;

// Game music and folder music share the playlist, so both stop the same way. The CD is stopped
// only while it plays.
void StopSource(int32_t source) {
    if (source == MusicGame || source == MusicDirectory) g_MusicPlaylist.StopMusic();
    if (source == MusicCD && g_CDAudio.IsPlaying()) g_CDAudio.Stop();
}

// Choosing the folder scans it through the playlist; the CD is started only when the drive reports
// ready. Other sources start nothing, which gives silence after StopSource.
void StartSource(int32_t source) {
    if (source == MusicGame) PlayMusic();
    if (source == MusicCD && g_CDAudio.IsReady()) g_CDAudio.Play();
    if (source == MusicDirectory) g_MusicPlaylist.ScanDirectory();
}

}  // namespace

MenuSound::MenuSound() : UIMenu("sound") {
    Create();
}

void MenuSound::Create() {
    texture = new UITexture("Textures\\menu\\sound.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
    const SoundSettings& s = g_SoundSettings;
    const auto label = [&](float rot, float x, float y, const char16_t* key) {
        return AddLabel(*this, rot, x, y, 200, 50, key, 0.6f, kUIFormatVCenter);
    };
    const auto slider = [&](float rot, float x, float y, int32_t value) {
        auto* sl = new UISlider(rot, x, y, 0, 100, float(value), 10, 1, 1);
        AddControl(sl);
        return sl;
    };
    label(0.03f, 430, 90, u"MS_VOLUME");
    masterSlider = slider(0.07f, 580, 150, s.masterVolume);
    label(-0.07f, 470, 150, u"MS_VOLUMEMASTER");
    musicSlider = slider(-0.07f, 580, 210, s.musicVolume);
    musicLabel = label(0, 470, 210, u"MS_VOLUMEMUSIC");
    worldSlider = slider(-0.04f, 580, 270, s.worldVolume);
    UIText* world = label(-0.05f, 470, 270, u"MS_VOLUMEWORLD");
    // The English label is moved 20 to the left and narrowed to nine tenths.
    if (GetLanguage() == LanguageEN) {
        world->x = 450;
        world->stretch = 0.9f;
    }
    fightersSlider = slider(0, 580, 330, s.fightersVolume);
    label(0.12f, 470, 330, u"MS_VOLUMEFIGHTERS");
    label(0.15f, 430, 390, u"MS_MUSIC");
    label(0.06f, 470, 450, u"MS_MUSICSOURCE");
    sourceOption = new UIOption(-0.03f, 610, 450, 1, 1);
    for (int i = 0; i < 4; ++i) {
        // Builds the key from a digit: i = 2 gives MS_MUSICSOURCE2. This works for single digits
        // only.
        const char16_t key[] = {u'M', u'S', u'_', u'M', u'U',
                                u'S', u'I', u'C', u'S', u'O',
                                u'U', u'R', u'C', u'E', char16_t(u'0' + i),
                                0};
        sourceOption->AddItem(GetMenuText(key, nullptr), i);
    }
    // Items are added in source order, so the source number serves as the index here and comes
    // back from the option in Update.
    sourceOption->list->SetIndex(s.musicSource);
    AddControl(sourceOption);
    directoryLabel = label(0.01f, 470, 510, u"MS_MUSICDIRECTORY");
    directoryEdit = new UIEdit(0.07f, 630, 510, u"", 1, 1);
    directoryEdit->maxLength = kDirectoryLength;
    AddControl(directoryEdit);
    randomBox = new UICheckBox(-0.07f, 470, 570, 300, 50, GetMenuText(u"MS_MUSICRANDOM", nullptr),
                               s.randomOrder, 1, 1);
    AddControl(randomBox);
    backButton = AddTextButton(*this, -0.1f, 50, 600, 256, 100, u"M_BACK", 0, 0, 256, 100, texture,
                               true, 1.5f);
    ShowStoredFolder();
}

// Reloads the folder on each opening, since the controls are built once and the settings may have
// changed in between.
void MenuSound::Show() {
    UIMenu::Show();
    ShowStoredFolder();
}

void MenuSound::ShowStoredFolder() {
    const SoundSettings& s = g_SoundSettings;
    // The search stops at 255 units, so an array without a terminator is not read past that point.
    std::u16string folder(s.musicDirectory,
                          std::find(s.musicDirectory, s.musicDirectory + 255, u'\0'));
    directoryEdit->SetText(folder.c_str());
    // Taken from the field and not from folder, because later checks compare against the field,
    // which may have shortened the text.
    scanned = directoryEdit->GetText();
}

// Copies at most 254 units and zeroes the rest, so the text is terminated and no tail of a longer
// one remains. A folder of 10 characters is followed by 245 zeros.
void MenuSound::StoreDirectory() {
    const std::u16string text = directoryEdit->GetText();
    const size_t n = std::min(text.size(), kDirectoryLength);
    std::copy_n(text.begin(), n, g_SoundSettings.musicDirectory);
    std::fill(g_SoundSettings.musicDirectory + n, g_SoundSettings.musicDirectory + 255, u'\0');
}

int MenuSound::Update() {
    DrawControls();
    UIMenu::Update();
    SoundSettings& s = g_SoundSettings;
    s.masterVolume = masterSlider->Update();
    // The music slider works for the playlist sources alone; for the CD or no music it is
    // disabled.
    const uint8_t gameOrFolder = s.musicSource == MusicGame || s.musicSource == MusicDirectory;
    musicSlider->enabled = musicLabel->enabled = gameOrFolder;
    s.musicVolume = musicSlider->Update();
    s.worldVolume = worldSlider->Update();
    s.fightersVolume = fightersSlider->Update();

    // Kept before the option overwrites it, as StopSource needs the source that is still playing.
    const int32_t old = s.musicSource;
    s.musicSource = sourceOption->Update();
    const int edited = directoryEdit->Update();
    // The folder is scanned once the field is left, not at every keystroke.
    const bool left = edited == 2 || edited == 5 || edited == 6;
    // Comes before StartSource, so the settings already hold the new folder when the scan begins.
    StoreDirectory();
    // Covers a new folder while the source stays the same. Requiring the old source to be the
    // folder as well leaves a fresh switch to the first half of the test below.
    const bool newFolder = s.musicSource == MusicDirectory && old == MusicDirectory && left &&
                           scanned != directoryEdit->GetText();
    if (s.musicSource != old || newFolder) {
        StopSource(old);
        if (s.musicSource == MusicDirectory) scanned = directoryEdit->GetText();
        StartSource(s.musicSource);
    }
    ApplySoundVolumes();
    UpdateSound();

    const uint8_t folder = s.musicSource == MusicDirectory ? 1 : 0;
    directoryEdit->enabled = directoryLabel->enabled = folder;
    randomBox->enabled = folder;
    s.randomOrder = uint8_t(randomBox->Update());
    if (backButton->Update() == 2) {
        // Back can be pressed while the field still has the focus, so an edit not yet scanned is
        // picked up here. If the block above has just scanned it, the texts are equal and nothing
        // is repeated.
        if (folder && scanned != directoryEdit->GetText()) {
            StopSource(MusicDirectory);
            scanned = directoryEdit->GetText();
            StartSource(MusicDirectory);
        }
        Hide();
    }
    return 0;
}
