#pragma once
// The audio CD player: the disc's audio tracks are read from the drive and played through
// the sound output. Commands return 0 on success or an error code whose text ShowError shows.
#include <cstdint>
#include <string>

enum CDError : uint32_t {
    CDErrNone = 0,
    CDErrNoDrive = 1,
    CDErrNoDisc = 2,
    CDErrNoAudio = 3,
    CDErrNoOutput = 4,
    CDErrNotOpen = 5,
};

enum CDMode { CDModeNotReady, CDModeOpen, CDModeStopped, CDModePlaying, CDModePaused };

class CCDAudio {
public:
    // device: a drive or a disc image file; null looks for the first drive.
    explicit CCDAudio(const char* device = nullptr);
    virtual ~CCDAudio();
    CCDAudio(const CCDAudio&) = delete;
    CCDAudio& operator=(const CCDAudio&) = delete;

    bool IsReady();
    bool IsPlaying();
    bool IsPaused();
    uint32_t Play();
    uint32_t Stop();
    // The error text in the "MCI Error" box.
    void ShowError(uint32_t code);
    // The text for an error code: the library's own words where it gave any.
    std::string ErrorText(uint32_t code) const;

    uint32_t lastResult = 0;

private:
    uint32_t Status(CDMode& mode);
    struct Player;
    Player* player = nullptr;
};

extern CCDAudio g_CDAudio;
