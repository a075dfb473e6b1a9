// playback.cpp: playback of a recording through the headphones.
#include "drivers/playback.h"

#include "board/board.h"
#include "core/event.h"
#include "drivers/headphone.h"
#include "drivers/wave.h"

#include <cstdio>
#include <fcntl.h>

namespace {

// Hands a block of 16-bit samples from the wave buffer to the playback driver, starts it and
// notices when it has finished. playback_play sets the record, writes the samples, switches the
// headphone rate and only then starts the driver and a periodic event. That event calls
// playback_check_done, which does the tidying up once the driver reports itself inactive. All of
// them share the one property record and playback_done, so there is one playback at a time, and
// playback_open must come first.
constexpr int PLAYBACK_BASE_RATE = 256000;
// The divider field is 16 bits and 0 stops the clock: 4 to 256000 Hz.
constexpr uint32_t PLAYBACK_LOWEST_RATE = PLAYBACK_BASE_RATE / 65535 + 1;
constexpr int HEADPHONE_IDLE_RATE = 32000;
constexpr uint32_t CHECK_PERIOD_MS = 251;

int playback_fd = -1;
playback_properties_t playback_properties;
// Starts at 1, so playback_is_done reports an idle player before the first playback.
int playback_done = 1;

}  // namespace

int playback_open()
{
    playback_fd = board_open("/dev/playbackwav", O_RDWR);
    if (playback_fd < 0) {
        perror("Error opening playback wave device.\n");
        return -1;
    }
    int rc = board_ioctl(playback_fd, PLAYBACK_GET_PROPERTIES, &playback_properties);
    if (rc < 0) {
        perror("Unable to get properties.\n");
        return rc;
    }
    return 0;
}

int playback_close()
{
    if (playback_fd >= 0)
        (void)board_close(playback_fd);
    playback_fd = -1;
    return 0;
}

int playback_play(uint32_t n, uint32_t samplerate)
{
    if (samplerate < PLAYBACK_LOWEST_RATE || samplerate > static_cast<uint32_t>(PLAYBACK_BASE_RATE)) {
        printf("%s: sample rate %u Hz refused (%u to %d Hz)\n", __func__, samplerate, PLAYBACK_LOWEST_RATE,
               PLAYBACK_BASE_RATE);
        return -1;
    }
    playback_done = 0;
    playback_properties.samples_again = n;
    playback_properties.samples = n;
    playback_properties.zero_14 = 0;
    playback_properties.zero_18 = 0;
    playback_properties.one_1c = 1;
    // The division drops the remainder: 32000 Hz gives exactly 8, while 44100 Hz gives 5, which is
    // 51200 Hz at the driver.
    playback_properties.divider = static_cast<uint16_t>(PLAYBACK_BASE_RATE / samplerate);
    printf("playback samplerate: %d \n", playback_properties.divider);

    // A playback that does not start leaves the player idle again.
    auto failed = [](int rc, const char* message) {
        perror(message);
        playback_done = 1;
        return rc;
    };
    int rc = board_ioctl(playback_fd, PLAYBACK_SET_PROPERTIES, &playback_properties);
    if (rc < 0)
        return failed(rc, "Unable to set playback properties.\n");
    rc = board_ioctl(playback_fd, PLAYBACK_GET_PROPERTIES, &playback_properties);
    if (rc < 0)
        return failed(rc, "Unable to set playback properties.\n");

    // Zeroed after the get request, not before, because that request refills the whole record and
    // the loop below counts in this field.
    playback_properties.bytes_written = 0;
    const auto* position = reinterpret_cast<const uint8_t*>(wave_playback_buffer());
    uint32_t total = 2 * n;
    // A write may take fewer bytes than offered, so the position and the count advance by what was
    // taken.
    while (playback_properties.bytes_written < total) {
        ssize_t count = board_write(playback_fd, position, total - playback_properties.bytes_written);
        if (count < 0) {
            printf("acadctest: error reading from device (error = %d)\n", static_cast<int>(count));
            break;
        }
        if (count == 0) {
            printf("acadctest: read nothing or not enough data in device");
            break;
        }
        position += count;
        playback_properties.bytes_written += static_cast<uint32_t>(count);
    }
    printf("total sample %ld bytes\n", static_cast<long>(playback_properties.bytes_written));

    (void)headphone_set_samplerate(
        static_cast<int>(samplerate));  // a refused rate is reported and plays at the one set
    rc = board_ioctl(playback_fd, PLAYBACK_START, &playback_properties);
    // The headphones already run at the recording's rate and the event that would set them back is
    // not started yet, so it is done here.
    if (rc < 0) {
        (void)headphone_set_samplerate(HEADPHONE_IDLE_RATE);
        return failed(rc, "Unable to give start playback command.\n");
    }
    printf("start playback %ld\n", static_cast<long>(playback_properties.bytes_written / 2));
    (void)start_event(EVENT_PLAYBACK, CHECK_PERIOD_MS, 0, playback_check_done);
    return 0;
}

// Only tells the driver to stop. playback_done, the headphone rate and the timers change when
// playback_check_done next reads active as 0.
int playback_stop()
{
    playback_properties.active = 0;
    return board_ioctl(playback_fd, PLAYBACK_SET_PROPERTIES, &playback_properties);
}

int playback_is_done() { return playback_done; }

void playback_check_done()
{
    if (board_ioctl(playback_fd, PLAYBACK_GET_PROPERTIES, &playback_properties) < 0)
        perror("Unable to set playback properties.\n");
    if (playback_properties.active != 0)
        return;
    // Runs once per playback, since the event that calls this function is stopped here too. That
    // stop comes before restore_events, which brings back the timers suspended outside
    // playback_play.
    playback_done = 1;
    (void)headphone_set_samplerate(HEADPHONE_IDLE_RATE);
    (void)stop_event(EVENT_PLAYBACK);
    printf("playback_totalsample_count : %ld", static_cast<long>(playback_properties.bytes_written));
    restore_events();
    printf("restored!\n");
}

void Playback_Reset()
{
    (void)playback_close();
    playback_properties = playback_properties_t{};
    playback_done = 1;
}
