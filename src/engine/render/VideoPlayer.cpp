// Least body until the video player lands: no video opens, so the intro is skipped.
#include "engine/render/VideoPlayer.h"

HResult CVideoPlayer::Open(const char*) {
    return kFail;
}
HResult CVideoPlayer::Play() {
    return kFail;
}
int CVideoPlayer::HandleEvents() {
    return 1;
}
HResult CVideoPlayer::Rewind() {
    return kOk;
}
HResult CVideoPlayer::Close() {
    return kOk;
}
