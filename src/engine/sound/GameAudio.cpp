// Least body until the audio layer lands: the game runs silent.
#include "engine/sound/GameAudio.h"

#include "engine/sound/Sfx.h"

bool g_SoundAvailable = false;

HResult InitSound(WindowHandle) {
    g_SoundAvailable = false;
    return kFail;
}

void ShutdownSound() {
    delete g_pSfxManager;
    g_pSfxManager = nullptr;
}

void UpdateSound() {}
void PlayMusic() {}
