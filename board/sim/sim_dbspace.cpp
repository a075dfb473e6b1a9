// sim_dbspace.cpp: the disk space the databases see on the simulated board.
//
// SQLite reaches its files through a VFS; the simulated board puts one in
// front of the host's default one (sim_db_space_install, registered as the
// new default) that passes every call through and keeps count of the
// space the database files and their journals take: a write that makes a
// file longer uses up the free space, a truncation or a deletion gives it
// back.  With a limit set (db_space) a write that would need more than is
// left is refused as a full disk refuses it (SQLITE_FULL), writing nothing.
// Without a limit nothing is refused.  The program's code is the same on
// either board: on the instrument the disk itself refuses.
#include "board/sim/sim.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

struct DiskState {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;  // the host's VFS underneath
    int64_t free_bytes = -1;  // what the databases may still take; -1 no limit
    uint64_t refused = 0;  // writes refused since the reset
};
DiskState disk;

// A file of ours: the real file's record follows in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

File* file_of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real_of(sqlite3_file* f) { return file_of(f)->real; }

int64_t size_of(sqlite3_file* f)
{
    sqlite3_int64 size = 0;
    if (real_of(f)->pMethods->xFileSize(real_of(f), &size) != SQLITE_OK)
        return 0;
    return size;
}

void give_back(int64_t bytes)
{
    if (disk.free_bytes >= 0 && bytes > 0)
        disk.free_bytes += bytes;
}

int x_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }

int x_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real_of(f)->pMethods->xRead(real_of(f), buffer, amount, offset);
}

int x_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (disk.free_bytes >= 0) {
        const int64_t growth = std::max<int64_t>(0, offset + amount - size_of(f));
        if (growth > disk.free_bytes) {
            ++disk.refused;
            return SQLITE_FULL;
        }
        const int rc = real_of(f)->pMethods->xWrite(real_of(f), buffer, amount, offset);
        if (rc == SQLITE_OK)
            disk.free_bytes -= growth;
        return rc;
    }
    return real_of(f)->pMethods->xWrite(real_of(f), buffer, amount, offset);
}

int x_truncate(sqlite3_file* f, sqlite3_int64 size)
{
    const int64_t before = size_of(f);
    const int rc = real_of(f)->pMethods->xTruncate(real_of(f), size);
    if (rc == SQLITE_OK)
        give_back(before - size);
    return rc;
}

int x_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int x_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int x_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg)
{
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

// A memory-mapped read of the real file where it maps its pages (a
// connection with an mmap_size), as the instrument's file system does;
// where it does not (a VFS of version 1 underneath), no page is mapped
// and SQLite reads it (*out null).  Mapped pages are only read: every
// write still goes through x_write and its count.
bool maps(sqlite3_file* f) { return real_of(f)->pMethods->iVersion >= 3; }
int x_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    return maps(f) ? real_of(f)->pMethods->xFetch(real_of(f), offset, amount, out) : SQLITE_OK;
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return maps(f) ? real_of(f)->pMethods->xUnfetch(real_of(f), offset, page) : SQLITE_OK;
}

// Version 3 for the memory-mapped reads, without the shared-memory calls:
// the rollback journal only, as the program keeps its databases (SQLite
// takes a file without xShmMap for one that cannot hold a write-ahead log).
const sqlite3_io_methods io_methods = {
    3,       x_close,  x_read,           x_write,        x_truncate,    x_sync,   x_file_size,
    x_lock,  x_unlock, x_check_reserved, x_file_control, x_sector_size, x_device, nullptr,
    nullptr, nullptr,  nullptr,          x_fetch,        x_unfetch,
};

int x_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags)
{
    File* file = file_of(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    memset(file->real, 0, static_cast<size_t>(disk.real->szOsFile));
    const int rc = disk.real->xOpen(disk.real, name, file->real, flags, out_flags);
    // A file whose open failed has no methods: SQLite never closes it.
    if (rc != SQLITE_OK) {
        if (file->real->pMethods)
            (void)file->real->pMethods->xClose(file->real);
        return rc;
    }
    file->base.pMethods = &io_methods;
    return rc;
}

int x_delete(sqlite3_vfs*, const char* name, int sync_dir)
{
    struct stat st {};
    const int64_t size = name && stat(name, &st) == 0 ? st.st_size : 0;
    const int rc = disk.real->xDelete(disk.real, name, sync_dir);
    if (rc == SQLITE_OK)
        give_back(size);
    return rc;
}

int x_access(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return disk.real->xAccess(disk.real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return disk.real->xFullPathname(disk.real, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return disk.real->xDlOpen(disk.real, name); }
void x_dl_error(sqlite3_vfs*, int n, char* out) { disk.real->xDlError(disk.real, n, out); }
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) { return disk.real->xDlSym(disk.real, h, sym); }
void x_dl_close(sqlite3_vfs*, void* h) { disk.real->xDlClose(disk.real, h); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return disk.real->xRandomness(disk.real, n, out); }
int x_sleep(sqlite3_vfs*, int us) { return disk.real->xSleep(disk.real, us); }
int x_current_time(sqlite3_vfs*, double* out) { return disk.real->xCurrentTime(disk.real, out); }
int x_last_error(sqlite3_vfs*, int n, char* out)
{
    return disk.real->xGetLastError ? disk.real->xGetLastError(disk.real, n, out) : 0;
}

}  // namespace

void sim_db_space_install()
{
    if (disk.real)
        return;
    disk.real = sqlite3_vfs_find(nullptr);
    if (!disk.real)
        return;
    sqlite3_vfs& v = disk.vfs;
    v.iVersion = 1;
    v.szOsFile = static_cast<int>(sizeof(File)) + disk.real->szOsFile;
    v.mxPathname = disk.real->mxPathname;
    v.zName = "qorda-sim-disk";
    v.xOpen = x_open;
    v.xDelete = x_delete;
    v.xAccess = x_access;
    v.xFullPathname = x_full_pathname;
    v.xDlOpen = x_dl_open;
    v.xDlError = x_dl_error;
    v.xDlSym = x_dl_sym;
    v.xDlClose = x_dl_close;
    v.xRandomness = x_randomness;
    v.xSleep = x_sleep;
    v.xCurrentTime = x_current_time;
    v.xGetLastError = x_last_error;
    if (sqlite3_vfs_register(&v, 1) != SQLITE_OK)
        disk.real = nullptr;
}

void sim_set_db_space(int64_t bytes) { disk.free_bytes = bytes < 0 ? -1 : bytes; }
int64_t sim_db_space() { return disk.free_bytes; }
uint64_t sim_db_space_refusals() { return disk.refused; }

void sim_db_space_reset()
{
    disk.free_bytes = -1;
    disk.refused = 0;
}
