/*
 * Turns interleaved 16-bit samples into a complete WAVE or Ogg Vorbis image in memory, then writes
 * the bytes below a data folder. Both writers share one disk step that runs only after encoding.
 * On the Ogg path, samples become analysis blocks, blocks become packets and packets become pages,
 * which are appended to the output in stream order.
 */
#include "makedata/Audio.h"

#include "makedata/Image.h"
#include "platform/audio/WaveFile.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>

bool WriteDataFile(const std::string& dir, const std::string& relativePath,
                   const std::vector<uint8_t>& bytes) {
    // The folders must exist first, because fopen does not create them.
    if (!MakeParentDirs(dir, relativePath)) return false;
    const std::string path = JoinDataPath(dir, relativePath);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the handle is closed even after a short write. Its result counts
    // too, since buffered bytes may fail only at this point.
    return std::fclose(f) == 0 && ok;
}

namespace {

// The page only points into memory held by the stream, so its bytes are copied before the next
// stream call can reuse it.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

bool EncodeOgg(const Pcm& pcm, float quality, std::vector<uint8_t>& out) {
    out.clear();
    // The channel count is a divisor below, so zero must be turned away here.
    if (pcm.channels < 1 || pcm.rate <= 0) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4b455354);  // a fixed serial keeps the output deterministic

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing ends the header pages early, as Vorbis in Ogg needs the audio to begin on a fresh
    // page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, out);

    const size_t frames = pcm.samples.size() / size_t(pcm.channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds n == 0.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // A count of zero tells the encoder that the input has ended, which releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(done + i) * pcm.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(page, out);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark, after writing whatever is still
        // queued.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, out);
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

std::vector<uint8_t> EncodeWave(const Pcm& pcm) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = uint16_t(pcm.channels);
    f.samplesPerSec = uint32_t(pcm.rate);
    f.bitsPerSample = 16;
    f.blockAlign = uint16_t(2 * pcm.channels);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return MakeWaveImage(f, pcm.samples.data(), pcm.samples.size() * 2);
}

bool WriteWave(const std::string& dir, const std::string& relativePath, const Pcm& pcm) {
    return WriteDataFile(dir, relativePath, EncodeWave(pcm));
}

bool WriteOgg(const std::string& dir, const std::string& relativePath, const Pcm& pcm,
              float quality) {
    std::vector<uint8_t> bytes;
    // A refused encode stops here, before any file is opened.
    return EncodeOgg(pcm, quality, bytes) && WriteDataFile(dir, relativePath, bytes);
}
