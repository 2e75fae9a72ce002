/*
 * Plays the audio tracks of a CD: a worker thread reads sectors through libcdio's paranoia reader
 * and streams them into a few OpenAL buffers. Status, Play and Stop first call Refresh, which
 * looks at the drive anew and opens or forgets the disc. Caller and worker share mode and quit as
 * atomics, and the position under the lock. The worker sets the mode to stopped when it ends by
 * itself, but its thread must still be joined before another starts. Its context is current in the
 * worker's thread alone, so other OpenAL users keep theirs.
 */
#include "platform/cdaudio/CDAudio.h"

#include "platform/sys/Sys.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

CCDAudio g_CDAudio;

namespace {

// Four buffers hold 64 sectors, about 0.85 s at 75 sectors a second, which bridges slow reads.
constexpr int kBuffers = 4;
constexpr int kSectorsPerBuffer = 16;  // about 0.2 s each
constexpr int kSectorBytes = CDIO_CD_FRAMESIZE_RAW;

// libcdio writes its warnings to stderr; the player shows them only as an error's text.
void QuietLog(cdio_log_level_t, const char[]) {}

// The last line with text of the library's messages.
std::string LastLine(const char* messages) {
    // Null or blank messages give an empty string, which ErrorText takes as having no text from
    // the library.
    if (!messages) return {};
    std::string text = messages;
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return {};
    // Searching back from the last visible character skips trailing line ends: "Checking\n  No
    // drive\n" gives "No drive".
    size_t start = text.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = text.substr(start, end - start + 1);
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : line.substr(first);
}

}  // namespace

struct CCDAudio::Player {
    std::string deviceName;
    cdrom_drive_t* drive = nullptr;
    bool discOpen = false;
    cdrom_paranoia_t* paranoia = nullptr;
    // Sector numbers, with last included in the range; position is the next sector to read.
    lsn_t first = 0, last = -1, position = 0;
    // Indexed by error code; ErrorText checks the code against this size.
    std::string errorText[8];

    ALCdevice* output = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};

    std::thread thread;
    std::atomic<bool> quit{false};
    std::atomic<int> mode{CDModeNotReady};
    std::mutex lock;

    ~Player() {
        // The worker uses both the output and the disc, so it ends first; the reader is then freed
        // before the drive it reads from.
        StopThread();
        CloseOutput();
        CloseDisc();
        if (drive) cdio_cddap_close(drive);
    }

    bool OpenDrive() {
        char* messages = nullptr;
        drive = deviceName.empty()
                    ? cdio_cddap_find_a_cdrom(CDDA_MESSAGE_LOGIT, &messages)
                    : cdio_cddap_identify(deviceName.c_str(), CDDA_MESSAGE_LOGIT, &messages);
        if (!drive) errorText[CDErrNoDrive] = LastLine(messages);
        // The library allocates the message text and leaves freeing it to the caller.
        std::free(messages);
        if (drive) {
            cdio_cddap_verbose_set(drive, CDDA_MESSAGE_LOGIT, CDDA_MESSAGE_LOGIT);
            // The name of a drive found by search is kept, because DiscPresent needs it to ask
            // again.
            if (deviceName.empty() && drive->cdda_device_name) deviceName = drive->cdda_device_name;
        }
        return drive != nullptr;
    }

    // Asks the drive, not what was known: a disc may have left it since. A disc image is in
    // its drive while its file is there.
    bool DiscPresent() const {
        struct stat st;
        if (deviceName.empty() || ::stat(deviceName.c_str(), &st) != 0) return false;
        if (!S_ISBLK(st.st_mode)) return true;
        // Without O_NONBLOCK, opening a drive with no disc in it would fail before its status
        // could be asked.
        int fd = ::open(deviceName.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        ::close(fd);
        // A drive that cannot report its status counts as holding a disc; OpenDisc then finds out.
        return status < 0 || status == CDS_DISC_OK;
    }

    // The drive as it is now; a disc that left is forgotten, and one that came is read.
    uint32_t Refresh() {
        if (!DiscPresent()) {
            // The worker must be gone before the reader and the drive are freed under it.
            StopThread();
            CloseDisc();
            if (drive) cdio_cddap_close(drive);
            drive = nullptr;
            mode = CDModeNotReady;
            struct stat st;
            bool device = !deviceName.empty() && ::stat(deviceName.c_str(), &st) == 0;
            // If the device name still exists, only the disc is missing.
            return device ? CDErrNoDisc : CDErrNoDrive;
        }
        if (!drive && !OpenDrive()) return CDErrNoDrive;
        return OpenDisc();
    }

    // Reads the table of contents; false without a disc or without audio.
    uint32_t OpenDisc() {
        // Refresh runs on each query, so an open disc is left alone and its position kept.
        if (discOpen) return CDErrNone;
        if (!drive) return CDErrNoDrive;
        if (cdio_cddap_open(drive) != 0) {
            char* errors = cdio_cddap_errors(drive);
            errorText[CDErrNoDisc] = LastLine(errors);
            std::free(errors);
            return CDErrNoDisc;
        }
        first = -1;
        const track_t tracks = cdio_cddap_tracks(drive);
        for (track_t t = 1; t <= tracks; ++t) {
            // Data tracks are passed over: with data on track 1 and audio on 2 to 5, the range
            // runs from the start of track 2 to the end of track 5.
            if (!cdio_cddap_track_audiop(drive, t)) continue;
            if (first < 0) first = cdio_cddap_track_firstsector(drive, t);
            last = cdio_cddap_track_lastsector(drive, t);
        }
        if (first < 0 || last < first) return CDErrNoAudio;
        paranoia = cdio_paranoia_init(drive);
        if (!paranoia) return CDErrNoAudio;
        // Full checking but without never-skip, so an unreadable spot is passed over instead of
        // being retried for ever.
        cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        position = first;
        discOpen = true;
        mode = CDModeStopped;
        return CDErrNone;
    }

    void CloseDisc() {
        if (paranoia) cdio_paranoia_free(paranoia);
        paranoia = nullptr;
        discOpen = false;
    }

    uint32_t OpenOutput() {
        if (context) return CDErrNone;
        output = alcOpenDevice(nullptr);
        if (!output) return CDErrNoOutput;
        context = alcCreateContext(output, nullptr);
        // Run needs a context for its own thread, so an OpenAL without that extension counts as no
        // output.
        if (!context || !alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            CloseOutput();
            return CDErrNoOutput;
        }
        return CDErrNone;
    }

    void CloseOutput() {
        // Also clears up a half-made output; the context goes before its device.
        if (context) alcDestroyContext(context);
        if (output) alcCloseDevice(output);
        context = nullptr;
        output = nullptr;
    }

    void StopThread() {
        // The worker sees the flag on its next pass and is joined, then the flag is cleared for
        // the next run. Never call this with the lock held: the worker may be waiting for it, and
        // the join would not return.
        quit = true;
        if (thread.joinable()) thread.join();
        quit = false;
    }

    // Fills one buffer from the disc; false at the end of the last audio track.
    bool Fill(ALuint buffer) {
        int16_t pcm[kSectorsPerBuffer * kSectorBytes / 2];
        int sectors = 0;
        while (sectors < kSectorsPerBuffer && position <= last) {
            int16_t* data = cdio_paranoia_read(paranoia, nullptr);
            if (!data) {
                // A failed read counts as the end of the disc, so playing finishes with what was
                // already read.
                position = last + 1;
                break;
            }
            // The reader's sector is valid only until the next read, so it is copied.
            std::memcpy(pcm + sectors * kSectorBytes / 2, data, kSectorBytes);
            ++sectors;
            ++position;
        }
        // A partly filled buffer is still queued; the call after it finds nothing left and returns
        // false.
        if (sectors == 0) return false;
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm, sectors * kSectorBytes, 44100);
        alSourceQueueBuffers(source, 1, &buffer);
        return true;
    }

    void Run() {
        auto setThreadContext = reinterpret_cast<ALCboolean(ALC_APIENTRY*)(ALCcontext*)>(
            alcGetProcAddress(nullptr, "alcSetThreadContext"));
        if (!setThreadContext || !setThreadContext(context)) {
            mode = CDModeStopped;
            return;
        }
        alGenSources(1, &source);
        alGenBuffers(kBuffers, buffers);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        {
            std::lock_guard<std::mutex> guard(lock);
            // The reader keeps its own place, which has to be brought to position before the first
            // read.
            cdio_paranoia_seek(paranoia, position, SEEK_SET);
        }
        bool more = true;
        for (int i = 0; i < kBuffers && more; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            more = Fill(buffers[i]);
        }
        alSourcePlay(source);
        while (!quit) {
            ALint processed = 0, queued = 0, state = AL_STOPPED;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            // Once the disc has run out, played buffers are left on the source and the rest plays
            // to its end.
            while (processed-- > 0 && more) {
                ALuint b;
                alSourceUnqueueBuffers(source, 1, &b);
                // Held for one refill at a time, so other threads can get at the position between
                // buffers.
                std::lock_guard<std::mutex> guard(lock);
                more = Fill(b);
            }
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                if (!more && (state == AL_STOPPED || queued == 0)) break;  // the disc ended
                // The source ran dry while the disc still has sectors; the refilled queue starts
                // it again.
                alSourcePlay(source);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        alSourceStop(source);
        // Buffers must be off the source before they can be deleted.
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
        alDeleteBuffers(kBuffers, buffers);
        // The thread lets go of the context before it ends, as CloseOutput destroys it later from
        // another thread.
        setThreadContext(nullptr);
        // After the last track the next Play begins at the first one; a run cut short leaves the
        // position to the caller.
        if (!more) {
            std::lock_guard<std::mutex> guard(lock);
            position = first;
        }
        mode = CDModeStopped;
    }
};

CCDAudio::CCDAudio(const char* device) : player(new Player) {
    // Set before the drive is opened, so that the search is quiet too.
    cdio_log_set_handler(QuietLog);
    if (device) player->deviceName = device;
    // A missing drive is only noted here; Refresh looks again later.
    lastResult = player->OpenDrive() ? CDErrNone : CDErrNoDrive;
}

CCDAudio::~CCDAudio() {
    if (IsReady()) {
        if (IsPaused() || IsPlaying()) player->StopThread();
    }
    delete player;
}

uint32_t CCDAudio::Status(CDMode& mode) {
    mode = CDModeNotReady;
    if (player->Refresh() == CDErrNone) {
        // Collects a worker that ended by itself. The wait is short, since setting the mode is the
        // last thing it does.
        if (player->mode == CDModeStopped && player->thread.joinable()) player->thread.join();
        mode = CDMode(player->mode.load());
    }
    // The result tells only whether a drive is open. A disc without audio gives success here, with
    // the mode not ready.
    return lastResult = player->drive ? CDErrNone : CDErrNotOpen;
}

bool CCDAudio::IsPaused() {
    CDMode mode;
    return Status(mode) == CDErrNone && mode == CDModePaused;
}

bool CCDAudio::IsPlaying() {
    CDMode mode;
    return Status(mode) == CDErrNone && mode == CDModePlaying;
}

bool CCDAudio::IsReady() {
    CDMode mode;
    return Status(mode) == CDErrNone && mode != CDModeNotReady && mode != CDModeOpen;
}

uint32_t CCDAudio::Play() {
    uint32_t r = player->Refresh();
    if (r == CDErrNone && player->mode != CDModePlaying) {
        // A finished worker still has to be joined: assigning over a joinable std::thread ends the
        // program.
        if (player->thread.joinable()) player->thread.join();
        r = player->OpenOutput();
        if (r == CDErrNone) {
            // Set before the thread starts; set afterwards, it could overwrite the stopped mode of
            // a worker that gave up at once.
            player->mode = CDModePlaying;
            player->thread = std::thread([p = player] { p->Run(); });
        }
    }
    lastResult = r;
    if (r != CDErrNone) ShowError(r);
    return r;
}

uint32_t CCDAudio::Stop() {
    uint32_t r = player->Refresh();
    if (r == CDErrNone) {
        player->StopThread();
        // Taken only after the worker is joined, as StopThread requires.
        std::lock_guard<std::mutex> guard(player->lock);
        player->position = player->first;  // seek to the start
    }
    lastResult = r;
    if (r != CDErrNone) ShowError(r);
    return r;
}

std::string CCDAudio::ErrorText(uint32_t code) const {
    // The library's own message comes first when there is one; the fixed texts stand in otherwise.
    if (code < 8 && !player->errorText[code].empty()) return player->errorText[code];
    switch (code) {
        case CDErrNoDrive:
        case CDErrNotOpen:
            return "No CD drive was found.";
        case CDErrNoDisc:
            return "The drive holds no disc.";
        case CDErrNoAudio:
            return "The disc holds no audio tracks.";
        case CDErrNoOutput:
            return "No sound output device is available.";
        default:
            return "Unknown error";
    }
}

void CCDAudio::ShowError(uint32_t code) {
    SysMessageBox(nullptr, ErrorText(code), "MCI Error");
}
