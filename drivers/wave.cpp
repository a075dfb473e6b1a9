// wave.cpp: mono 16-bit PCM WAV files.
#include "drivers/wave.h"

#include "board/board.h"
#include "core/event.h"
#include "drivers/playback.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Layout of the file header (must match the RIFF WAVE format).
struct WaveHeader {
    char riff[4];
    uint32_t riff_size;  // file size minus 8
    char wave_fmt[8];
    uint32_t fmt_length;  // 16, or 18 with an extension
    uint16_t format_tag;  // 1 PCM
    uint16_t channels;
    uint32_t samplerate;
    uint32_t byte_rate;
    uint16_t block_align;
    uint16_t bits_per_sample;
};
// The struct goes to and from the file as raw bytes, so padding would shift every later field. The
// 36 bytes are 12 of RIFF header, 8 of chunk header and 16 of format data. RIFF numbers are
// little-endian, which the host must be too.
static_assert(sizeof(WaveHeader) == 36);

// Precedes the samples and also the optional fact chunk that readout_mono_data_header steps over.
struct ChunkHeader {
    char id[4];
    uint32_t size;
};
static_assert(sizeof(ChunkHeader) == 8);

// Shared by all playback: reading another file overwrites the samples of the one before.
std::array<int16_t, WAVE_PLAYBACK_SAMPLES> playback_buffer;
// Samples really read into the buffer, which can be fewer than the file's header announces.
uint32_t playback_count = 0;

// Writes every byte, as long as the file system takes them.
bool write_all(int fd, const void* data, size_t size)
{
    // A write may take only part of the data, so the loop continues from where it ended. A result
    // of 0 counts as failure, otherwise the loop could spin without progress.
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = board_write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int wave_write_header(uint32_t n, uint32_t samplerate, FILE* fp)
{
    WaveHeader h{};
    memcpy(h.riff, "RIFF", 4);
    // The complete header is 44 bytes and this field leaves out the first 8, hence 36 plus two
    // bytes per sample. 1000 samples give 2036 in a file of 2044 bytes.
    h.riff_size = 2 * n + 36;
    memcpy(h.wave_fmt, "WAVEfmt ", 8);
    h.fmt_length = 16;
    h.format_tag = 1;
    h.channels = 1;
    h.samplerate = samplerate;
    h.byte_rate = 2 * samplerate;
    h.block_align = 2;
    h.bits_per_sample = 16;
    size_t count = fwrite(&h, 1, sizeof h, fp);
    if (count != sizeof h) {
        printf("trying to write %d bytes (only %d written)\n", 36, static_cast<int>(count));
        return -1;
    }
    return 0;
}

// Has to follow wave_write_header directly, so that the samples begin at byte 44.
int wave_write_data_header(uint32_t n, uint32_t, FILE* fp)
{
    ChunkHeader c{};
    memcpy(c.id, "data", 4);
    c.size = 2 * n;
    size_t count = fwrite(&c, 1, sizeof c, fp);
    if (count != sizeof c) {
        printf("trying to write %d bytes (only %d written)\n", 8, static_cast<int>(count));
        return -1;
    }
    return 0;
}

int wave_write_samples(uint32_t n, const int16_t* samples, FILE* fp)
{
    // fwrite counts items of two bytes here, so the result is compared with n and not with a byte
    // count. With n = 0 the samples pointer is not used.
    size_t items = n ? fwrite(samples, 2, n, fp) : 0;
    if (items != n) {
        printf("trying to write %ld bytes (only %d written)\n", 2L * n, static_cast<int>(items));
        return -1;
    }
    return 0;
}

// Returns 0, -1 when the part file could not be created, or -2 for a failure after that, with
// errno set to the cause.
int wave_write_mono_file(const char* path, uint32_t n, uint32_t samplerate, const int16_t* samples)
{
    // The file is written whole under its part name beside the final one,
    // made durable, then renamed with its folder synced: a kill or a power
    // cut leaves the final name whole or absent, and the row that names it
    // is stored only after that.
    WaveHeader h{};
    memcpy(h.riff, "RIFF", 4);
    h.riff_size = 2 * n + 36;
    memcpy(h.wave_fmt, "WAVEfmt ", 8);
    h.fmt_length = 16;
    h.format_tag = 1;
    h.channels = 1;
    h.samplerate = samplerate;
    h.byte_rate = 2 * samplerate;
    h.block_align = 2;
    h.bits_per_sample = 16;
    ChunkHeader c{};
    memcpy(c.id, "data", 4);
    c.size = 2 * n;
    const std::string part = wave_part_name(path);
    int fd = board_open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        printf("could not create [%s] wave file\n", path);
        return -1;
    }
    int rc = 0;
    int error = 0;
    // Saves errno before printing, because printf may change it.
    auto failed = [&](const char* message) {
        error = errno;
        if (message)
            printf("%s\n", message);
        rc = -2;
    };
    // The chain ends at the first failure, so error holds its cause. The sync comes before the
    // rename because the final name must not appear while the contents could still be lost.
    if (!write_all(fd, &h, sizeof h) || !write_all(fd, &c, sizeof c))
        failed("error creating wave header!");
    else if (n && !write_all(fd, samples, 2 * static_cast<size_t>(n)))
        failed("error dumping raw data!");
    else if (board_fsync(fd) != 0)
        failed("error dumping raw data!");
    // Closes the descriptor whatever happened before. A close error is recorded only when nothing
    // failed earlier, so it cannot replace the first cause.
    if (board_close(fd) != 0 && rc == 0)
        failed(nullptr);
    // With rc still 0, the else branch is reached only after a successful rename, so its unlink
    // removes the file just put in place.
    if (rc == 0 && board_rename(part.c_str(), path) != 0)
        failed(nullptr);
    else if (rc == 0 && board_fsync_dir(path) != 0) {
        failed(nullptr);
        (void)board_unlink(path);  // whole, but its name may not be on the disk: no row may name it
    }
    if (rc != 0) {
        printf("could not write [%s] wave file: %s\n", path, strerror(error));
        (void)board_unlink(part.c_str());  // no part of a recording stays
        // Set again because the printing and the unlink above may have changed it. The unlink
        // itself fails when the part file has already been renamed, and that result is ignored.
        errno = error;
    }
    return rc;
}

// Appending to the full path keeps the part file in the same folder, so the rename stays within
// one file system.
std::string wave_part_name(const char* path) { return std::string(path) + WAVE_PART_SUFFIX; }

int readout_mono_wav_header(int32_t* samplerate, FILE* fp)
{
    WaveHeader h{};
    size_t count = fread(&h, 1, sizeof h, fp);
    if (count != sizeof h) {
        printf("trying to read %d bytes (only %d readed)\n", 36, static_cast<int>(count));
        return -1;
    }
    const char* f = __func__;
    printf("%s: WAVE header size = %d\n", f, 36);
    printf("%s: type of file = %c%c%c%c\n", f, h.riff[0], h.riff[1], h.riff[2], h.riff[3]);
    printf("%s: size of file = %ld\n", f, static_cast<long>(h.riff_size));
    printf("%s: kind of file = %c%c%c%c\n", f, h.wave_fmt[0], h.wave_fmt[1], h.wave_fmt[2], h.wave_fmt[3]);
    printf("%s: wave header length = %ld\n", f, static_cast<long>(h.fmt_length));
    printf("%s: format tag = %d\n", f, h.format_tag);
    printf("%s: channels = %d\n", f, h.channels);
    printf("%s: framerate = %ld\n", f, static_cast<long>(h.samplerate));
    printf("%s: bytes per seconds (frame size * frame rate) = %ld\n", f, static_cast<long>(h.byte_rate));
    printf("%s: block align (size of one frame) = %d\n", f, h.block_align);
    printf("%s: bit per sample = %d\n", f, h.bits_per_sample);
    // The two extension bytes have to be consumed, or the next chunk header would be read two
    // bytes too early.
    if (h.fmt_length == 18) {
        uint16_t extension;
        if (fread(&extension, 1, 2, fp) != 2) {
            printf("trying to read %d bytes (only %d readed)\n", 2, 0);
            return -1;
        }
    }
    // A rate of 0 cannot be played: it would divide the playback clock by zero.
    if (h.samplerate == 0) {
        printf("%s: framerate 0 refused\n", f);
        return -1;
    }
    *samplerate = static_cast<int32_t>(h.samplerate);
    return 0;
}

int readout_mono_data_header(int32_t* nframes, FILE* fp)
{
    const char* f = __func__;
    ChunkHeader c{};
    size_t count = fread(&c, 1, sizeof c, fp);
    if (count != sizeof c) {
        printf("trying to read %d bytes (only %d readed)\n", 8, static_cast<int>(count));
        return -1;
    }
    // Tells "fact" from "data" by the last letter. A fact chunk's four-byte sample count is read
    // and printed, then c is filled again with the header that follows it.
    if (c.id[3] == 't') {
        printf("Fact:\n");
        printf("%s: cksize = %ld\n", f, static_cast<long>(c.size));
        uint32_t length = 0;
        count = fread(&length, 1, 4, fp);
        if (count != 4) {
            printf("trying to read %d bytes (only %d readed)\n", 8, static_cast<int>(count));
            return -1;
        }
        printf("%s: wSampleLength = %ld\n", f, static_cast<long>(length));
        count = fread(&c, 1, sizeof c, fp);
        if (count != sizeof c) {
            printf("trying to read %d bytes (only %d readed)\n", 8, static_cast<int>(count));
            return -1;
        }
    }
    printf("Data:\n");
    printf("%s: cksize = %ld\n", f, static_cast<long>(c.size));
    *nframes = static_cast<int32_t>(c.size / 2);
    printf("%s: Nr frames = %ld\n", f, static_cast<long>(*nframes));
    return 0;
}

int readout_mono_data(uint32_t nframes, uint32_t, FILE* fp)
{
    // Never more than the buffer holds: a data chunk announcing more is
    // read up to the buffer's end.
    uint32_t wanted = nframes < WAVE_PLAYBACK_SAMPLES ? nframes : WAVE_PLAYBACK_SAMPLES;
    size_t got = wanted ? fread(playback_buffer.data(), 2, wanted, fp) : 0;
    // Stored before the length check, so after a short read it matches what the buffer received. A
    // request for 0 samples succeeds with a count of 0.
    playback_count = static_cast<uint32_t>(got);
    if (got == wanted) {
        printf("nbr samples : %ld \n", static_cast<long>(got));
        return 0;
    }
    printf("trying to read rcval : %ld , nrsamples : %ld ", static_cast<long>(got), static_cast<long>(wanted));
    return -1;
}

// Returns 0 once playback has started, -1 when the file cannot be opened, -2 when it cannot be
// read, or a negative playback code. The file is parsed and closed before the events are touched,
// so a bad file leaves them running.
int play_mono_wav_file(const char* path)
{
    FILE* fp = fopen(board_path(path).c_str(), "rb");
    if (!fp) {
        printf("could open [%s] wave file\n", path);
        return -1;
    }
    int32_t rate = 0, frames = 0;
    if (readout_mono_wav_header(&rate, fp) != 0) {
        printf("error parsing wave header!\n");
        fclose(fp);
        return -2;
    }
    if (readout_mono_data_header(&frames, fp) != 0) {
        printf("error creating data header!\n");
        fclose(fp);
        return -2;
    }
    if (readout_mono_data(static_cast<uint32_t>(frames), static_cast<uint32_t>(rate), fp) != 0) {
        printf("error dumping raw data!\n");
        fclose(fp);
        return -2;
    }
    fclose(fp);
    // Must come before stop_all_events, since restore_events needs the saved set if playback does
    // not start. After a successful start this function does not restore them.
    save_events();
    printf("saved!\n");
    (void)stop_all_events();
    printf("deleted!\n");
    int rc = playback_play(playback_count, static_cast<uint32_t>(rate));
    if (rc != 0) {
        restore_events();
        // A positive playback code becomes -3, so callers see a negative result for every failure.
        return rc < 0 ? rc : -3;
    }
    return 0;
}

const int16_t* wave_playback_buffer() { return playback_buffer.data(); }
uint32_t wave_playback_count() { return playback_count; }

void Wave_Reset()
{
    playback_count = 0;
    playback_buffer.fill(0);
}
