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
#include "board/sim/sim_vfs.h"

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
using File = SimVfsFile;

File* file_of(sqlite3_file* f) { return sim_vfs_file(f); }
sqlite3_file* real_of(sqlite3_file* f) { return sim_vfs_real(f); }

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

// The pages of the real file are mapped where it maps them; every write
// still goes through x_write and its count.
constexpr sqlite3_io_methods io_methods = sim_vfs_io_methods(
    {x_close, x_read, x_write, x_truncate, x_sync, x_file_size, sim_vfs_pass::fetch, sim_vfs_pass::unfetch}, true);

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

}  // namespace

void sim_db_space_install()
{
    if (disk.real)
        return;
    disk.real = sim_vfs_install(disk.vfs, "qorda-sim-disk", static_cast<int>(sizeof(File)), true, {x_open, x_delete});
}

void sim_set_db_space(int64_t bytes) { disk.free_bytes = bytes < 0 ? -1 : bytes; }
int64_t sim_db_space() { return disk.free_bytes; }
uint64_t sim_db_space_refusals() { return disk.refused; }

void sim_db_space_reset()
{
    disk.free_bytes = -1;
    disk.refused = 0;
}
