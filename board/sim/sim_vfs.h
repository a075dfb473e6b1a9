// sim_vfs.h: the file-access shim of the simulated board's models of a
// disk under SQLite (the disk space, the power-loss model of the tests).
//
// A model is a VFS put in front of the host's default one and registered as
// the new default.  Its files are SimVfsFile records (a model's own record
// starts with one), whose real member is the host's file underneath.  Of a
// file's calls the model gives the six that make it what it is (close,
// read, write, truncate, sync, size); every other one passes through to the
// host's file.  Of the VFS's calls it gives open and delete, and access
// when it changes it; every other one passes through to the host's VFS.
#pragma once

#include <sqlite3.h>

struct SimVfsFile {
    sqlite3_file base;
    sqlite3_file* real;  // the host's file
};

inline SimVfsFile* sim_vfs_file(sqlite3_file* f) { return reinterpret_cast<SimVfsFile*>(f); }
inline sqlite3_file* sim_vfs_real(sqlite3_file* f) { return sim_vfs_file(f)->real; }

// The file calls a model gives.
struct SimVfsFileCalls {
    int (*close)(sqlite3_file*);
    int (*read)(sqlite3_file*, void*, int, sqlite3_int64);
    int (*write)(sqlite3_file*, const void*, int, sqlite3_int64);
    int (*truncate)(sqlite3_file*, sqlite3_int64);
    int (*sync)(sqlite3_file*, int);
    int (*file_size)(sqlite3_file*, sqlite3_int64*);
    // The memory-mapped reads (version 3 of the calls), where the model
    // lets pages be mapped; null: none, SQLite reads every page.
    int (*fetch)(sqlite3_file*, sqlite3_int64, int, void**) = nullptr;
    int (*unfetch)(sqlite3_file*, sqlite3_int64, void*) = nullptr;
};

// The VFS calls a model gives; a null access passes through.
struct SimVfsCalls {
    int (*open)(sqlite3_vfs*, const char*, sqlite3_file*, int, int*);
    int (*remove)(sqlite3_vfs*, const char*, int);
    int (*access)(sqlite3_vfs*, const char*, int, int*) = nullptr;
};
// Fills v as the model name and registers it as the default VFS in front
// of the host's default one: its files take own_size bytes, and the host's
// file record after them when real_follows.  The host's VFS; null when
// there is none or the registration failed (nothing registered).
sqlite3_vfs* sim_vfs_install(sqlite3_vfs& v, const char* name, int own_size, bool real_follows,
                             const SimVfsCalls& calls);

// ---- The calls passed through ------------------------------------------------------
namespace sim_vfs_pass {
inline int lock(sqlite3_file* f, int level) { return sim_vfs_real(f)->pMethods->xLock(sim_vfs_real(f), level); }
inline int unlock(sqlite3_file* f, int level) { return sim_vfs_real(f)->pMethods->xUnlock(sim_vfs_real(f), level); }
[[nodiscard]] inline int check_reserved(sqlite3_file* f, int* out)
{
    return sim_vfs_real(f)->pMethods->xCheckReservedLock(sim_vfs_real(f), out);
}
[[nodiscard]] inline int file_control(sqlite3_file* f, int op, void* arg)
{
    return sim_vfs_real(f)->pMethods->xFileControl(sim_vfs_real(f), op, arg);
}
inline int sector_size(sqlite3_file* f) { return sim_vfs_real(f)->pMethods->xSectorSize(sim_vfs_real(f)); }
inline int device(sqlite3_file* f) { return sim_vfs_real(f)->pMethods->xDeviceCharacteristics(sim_vfs_real(f)); }
// A memory-mapped read of the host's file where it maps its pages (a
// connection with an mmap_size), as the instrument's file system does;
// where it does not (a file of version 1 underneath), no page is mapped
// and SQLite reads it (*out null).  Mapped pages are only read: every
// write still goes through the model's write.
inline bool maps(sqlite3_file* f) { return sim_vfs_real(f)->pMethods->iVersion >= 3; }
inline int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    return maps(f) ? sim_vfs_real(f)->pMethods->xFetch(sim_vfs_real(f), offset, amount, out) : SQLITE_OK;
}
inline int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return maps(f) ? sim_vfs_real(f)->pMethods->xUnfetch(sim_vfs_real(f), offset, page) : SQLITE_OK;
}
}  // namespace sim_vfs_pass

// The file calls: the given ones, the others passed through; version 1
// (the rollback journal only, as the program keeps its databases), or 3
// with the memory-mapped reads where the model maps (its fetch and
// unfetch given), still without the shared-memory calls (SQLite takes a
// file without them for one that cannot hold a write-ahead log).
constexpr sqlite3_io_methods sim_vfs_io_methods(const SimVfsFileCalls& calls, bool mapped = false)
{
    return sqlite3_io_methods{mapped ? 3 : 1,
                              calls.close,
                              calls.read,
                              calls.write,
                              calls.truncate,
                              calls.sync,
                              calls.file_size,
                              sim_vfs_pass::lock,
                              sim_vfs_pass::unlock,
                              sim_vfs_pass::check_reserved,
                              sim_vfs_pass::file_control,
                              sim_vfs_pass::sector_size,
                              sim_vfs_pass::device,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              calls.fetch,
                              calls.unfetch};
}
