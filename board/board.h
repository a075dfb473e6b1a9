// board.h: the one seam between the instrument's program and its board.
//
// Everything the program needs of the board goes through these calls:
// character devices by path, the FPGA register window, time, files under
// the instrument's absolute paths, and the shell.  Two backends implement
// them: board/linux (the instrument: plain system calls and an mmap of
// /dev/mem) and board/sim (the simulated board of the host).  No other
// folder knows which one it runs on.
//
// Error convention: the device calls behave like their POSIX namesakes
// (-1 with errno set on failure); ioctl returns the driver's result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

// ---- Character devices and files by path --------------------------------
// A path of a board device reaches its driver; any other path is a file of
// the instrument's file system (see board_path).
[[nodiscard]] int board_open(const char* path, int flags, mode_t mode = 0644);
// What a failed close could tell, the writes and board_fsync before it
// have told: callers drop its result with (void).
[[nodiscard]] int board_close(int fd);
[[nodiscard]] ssize_t board_read(int fd, void* buf, size_t count);
[[nodiscard]] ssize_t board_write(int fd, const void* buf, size_t count);
off_t board_lseek(int fd, off_t offset, int whence);
// Requests are the drivers' own numbers; the property requests are negative.
[[nodiscard]] int board_ioctl(int fd, long request, void* arg);

// ---- FPGA register window ------------------------------------------------
// The window is mapped from an open "/dev/mem" descriptor.  Registers are
// 32-bit words reached by byte offset into the window, never by a raw
// pointer, so that the simulated cores can model busy bits and latches.
struct BoardWindow;
BoardWindow* board_map_window(int memfd, uint32_t phys_addr, size_t length);
void board_unmap_window(BoardWindow* window);
uint32_t board_reg_read(BoardWindow* window, uint32_t offset);
void board_reg_write(BoardWindow* window, uint32_t offset, uint32_t value);
// The bytes written one after another, each as a word, to the one register
// (a core's data port): the same writes as as many board_reg_write calls.
void board_reg_write_bytes(BoardWindow* window, uint32_t offset, const uint8_t* bytes, size_t count);

// ---- Time ----------------------------------------------------------------
uint64_t board_monotonic_us();  // since an arbitrary start
void board_sleep_us(uint64_t us);  // usleep
// A busy wait of so many rounds of an empty loop, for a device without a
// ready signal: the thread holds for the loop's time on the instrument's
// processor.
void board_spin(uint64_t rounds);
time_t board_time();  // wall clock, seconds since 1970

// ---- Files ---------------------------------------------------------------
// The host path of an absolute path of the instrument ("/home/...",
// "/var/lock/...").  On the instrument it is the path itself.
std::string board_path(const char* path);
// The bytes still free for files on the file system that holds path; -1
// when it cannot be told.
int64_t board_free_bytes(const char* path);
// The program's own files (recordings, logs) are written with board_open
// and board_write; these make them durable, as fsync(2), rename(2) and an
// fsync of the folder do, and remove one, as unlink(2) does (durable with
// its folder's sync).  0, or -1 with errno set.
[[nodiscard]] int board_fsync(int fd);
[[nodiscard]] int board_rename(const char* from, const char* to);  // instrument paths
[[nodiscard]] int board_fsync_dir(const char* path);  // the folder that holds path
[[nodiscard]] int board_unlink(const char* path);  // an instrument path
// The size of the file system that holds path (statvfs): its block size,
// its blocks and the blocks still available for files.
struct BoardFsStat {
    uint64_t block_size;
    uint64_t blocks;
    uint64_t available;
};
// 0, or -1 when the file system cannot be asked (out left as it was).
[[nodiscard]] int board_fs_stat(const char* path, BoardFsStat* out);

// ---- Network -------------------------------------------------------------
// Where the TCP command server listens (host byte order): on the instrument
// every local address and port 3499.
struct BoardServerAddress {
    uint32_t address;
    uint16_t port;
};
BoardServerAddress board_server_address();

// ---- Layout record -----------------------------------------------------------
// The display engine's record of each picture, for the tests' layout check:
// wanted only where the simulated board's scenario asks for it (never on the
// instrument, which records nothing); the frame is handed on as it stands.
bool board_layout_recording();
void board_layout_frame(const void* frame, size_t size);

// ---- Shell ---------------------------------------------------------------
// Runs a command line as the system shell would and returns its status
// as system() does.
[[nodiscard]] int board_system(const char* command);
