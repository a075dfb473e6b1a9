// board_linux.cpp: the instrument's board.  Devices are the kernel's
// character devices, the FPGA window is an mmap of /dev/mem, time is the
// kernel's and commands run through the system shell.
#include "board/board.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <netinet/in.h>
#include <unistd.h>

// Most calls here hand their arguments to one system call and return its result, so errno stays as
// the kernel left it. The register window is the exception: mapping allocates this handle, the
// register calls index its words, and unmapping releases both the mapping and the handle, which
// must not be used afterwards. The mapping does not depend on the descriptor staying open.
struct BoardWindow {
    volatile uint32_t* words;
    size_t length;
};

int board_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int board_close(int fd) { return ::close(fd); }
ssize_t board_read(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }
ssize_t board_write(int fd, const void* buf, size_t count) { return ::write(fd, buf, count); }
off_t board_lseek(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
// The cast keeps the bit pattern of a negative request.
int board_ioctl(int fd, long request, void* arg) { return ::ioctl(fd, static_cast<unsigned long>(request), arg); }

BoardWindow* board_map_window(int memfd, uint32_t phys_addr, size_t length)
{
    // The physical address must be a multiple of the page size, or mmap fails. MAP_SHARED carries
    // stores through to the registers instead of a private copy.
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, memfd, static_cast<off_t>(phys_addr));
    if (p == MAP_FAILED)
        return nullptr;
    auto* w = new BoardWindow;
    w->words = static_cast<volatile uint32_t*>(p);
    w->length = length;
    return w;
}

void board_unmap_window(BoardWindow* window)
{
    if (!window)
        return;
    ::munmap(const_cast<uint32_t*>(window->words), window->length);
    delete window;
}

// The byte offset becomes a word index: 0x01C / 4 is word 7. Nothing compares it with the length,
// so callers must stay inside the window.
uint32_t board_reg_read(BoardWindow* window, uint32_t offset) { return window->words[offset / 4]; }
void board_reg_write(BoardWindow* window, uint32_t offset, uint32_t value) { window->words[offset / 4] = value; }
void board_reg_write_bytes(BoardWindow* window, uint32_t offset, const uint8_t* bytes, size_t count)
{
    // The index stays fixed while the bytes change; volatile stops the compiler from keeping only
    // the last store.
    for (size_t i = 0; i < count; ++i)
        window->words[offset / 4] = bytes[i];
}

uint64_t board_monotonic_us()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void board_sleep_us(uint64_t us) { ::usleep(static_cast<useconds_t>(us)); }

void board_spin(uint64_t rounds)
{
    // The empty asm statement keeps the optimizer from deleting the loop.
    for (uint64_t i = 0; i < rounds; ++i)
        asm volatile("" ::: "memory");
}
time_t board_time() { return ::time(nullptr); }
std::string board_path(const char* path) { return path; }
int board_fsync(int fd) { return ::fsync(fd); }
int board_rename(const char* from, const char* to) { return ::rename(from, to); }
int board_unlink(const char* path) { return ::unlink(path); }

int board_fsync_dir(const char* path)
{
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -1;
    int rc = ::fsync(fd);
    ::close(fd);
    return rc;
}

int64_t board_free_bytes(const char* path)
{
    struct statvfs vfs {};
    if (statvfs(path, &vfs) != 0)
        return -1;
    return static_cast<int64_t>(vfs.f_bsize) * static_cast<int64_t>(vfs.f_bavail);
}
int board_fs_stat(const char* path, BoardFsStat* out)
{
    struct statvfs vfs {};
    if (statvfs(path, &vfs) != 0)
        return -1;
    *out = {vfs.f_bsize, vfs.f_blocks, vfs.f_bavail};
    return 0;
}
// This is a wait status: a command exiting with 1 yields 256.
int board_system(const char* command) { return ::system(command); }
bool board_layout_recording() { return false; }
void board_layout_frame(const void*, size_t) {}
BoardServerAddress board_server_address() { return {INADDR_ANY, 3499}; }
