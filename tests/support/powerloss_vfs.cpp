// powerloss_vfs.cpp: the power-loss model.
#include "support/powerloss_vfs.h"

#include "board/sim/sim.h"
#include "board/sim/sim_vfs.h"
#include "support/instrument_run.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Write {
    int64_t offset;
    std::string bytes;
};

// What the cache holds of a path beyond what its file holds.
struct PathState {
    std::vector<Write> pending;
    bool created_unsynced = false;  // the directory entry is not durable yet
};

struct DeletedFile {
    std::string durable;  // the content the disk holds
};

struct Model {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    uint64_t cut_at = 0;
    uint64_t operations = 0;
    std::mt19937 rng;
    std::map<std::string, PathState> paths;
    std::map<std::string, DeletedFile> deleted;
    int sector = 4096;
};
Model model;

// The shim's record first, then the file's path.
struct File {
    SimVfsFile shim;
    std::string path;
};

File* file_of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

void write_at(const std::string& path, int64_t offset, const char* data, size_t n)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return;
    (void)!pwrite(fd, data, n, offset);
    close(fd);
}

// The power goes: what the disk keeps of the cache, then the end.
[[noreturn]] void cut()
{
    std::uniform_int_distribution<int> coin(0, 1);
    for (auto& [path, state] : model.paths) {
        if (state.created_unsynced && coin(model.rng)) {
            unlink(path.c_str());
            continue;
        }
        std::vector<Write> sectors;
        for (const Write& w : state.pending)
            for (size_t at = 0; at < w.bytes.size(); at += static_cast<size_t>(model.sector))
                if (coin(model.rng))
                    sectors.push_back(
                        {w.offset + static_cast<int64_t>(at), w.bytes.substr(at, static_cast<size_t>(model.sector))});
        std::shuffle(sectors.begin(), sectors.end(), model.rng);
        for (size_t i = 0; i < sectors.size(); ++i) {
            size_t n = sectors[i].bytes.size();
            if (i + 1 == sectors.size())
                n = std::uniform_int_distribution<size_t>(0, n)(model.rng);  // torn
            write_at(path, sectors[i].offset, sectors[i].bytes.data(), n);
        }
    }
    for (auto& [path, file] : model.deleted)
        if (coin(model.rng)) {
            unlink(path.c_str());
            write_at(path, 0, file.durable.data(), file.durable.size());
        }
    // The program's own files, on the board's file layer.
    sim_powerloss_cut(static_cast<uint32_t>(model.rng()));
    _exit(POWERLOSS_EXIT_CODE);
}

void count_operation()
{
    ++model.operations;
    if (model.cut_at != 0 && model.operations == model.cut_at)
        cut();
}

// Writes a path's cache through to its file.
int flush(File* f)
{
    PathState& state = model.paths[f->path];
    for (const Write& w : state.pending) {
        int rc =
            f->shim.real->pMethods->xWrite(f->shim.real, w.bytes.data(), static_cast<int>(w.bytes.size()), w.offset);
        if (rc != SQLITE_OK)
            return rc;
    }
    state.pending.clear();
    state.created_unsynced = false;
    model.deleted.erase(f->path);
    return SQLITE_OK;
}

int x_close(sqlite3_file* f)
{
    File* file = file_of(f);
    int rc = file->shim.real->pMethods ? file->shim.real->pMethods->xClose(file->shim.real) : SQLITE_OK;
    sqlite3_free(file->shim.real);
    file->path.~basic_string();
    return rc;
}

int x_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    File* file = file_of(f);
    int rc = file->shim.real->pMethods->xRead(file->shim.real, buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    // The cache over the file.
    int64_t end = 0;
    sqlite3_int64 size = 0;
    (void)file->shim.real->pMethods->xFileSize(file->shim.real, &size);
    end = size;
    for (const Write& w : model.paths[file->path].pending) {
        const int64_t lo = std::max<int64_t>(w.offset, offset);
        const int64_t hi = std::min<int64_t>(w.offset + static_cast<int64_t>(w.bytes.size()), offset + amount);
        if (lo < hi)
            memcpy(static_cast<char*>(buffer) + (lo - offset), w.bytes.data() + (lo - w.offset),
                   static_cast<size_t>(hi - lo));
        end = std::max<int64_t>(end, w.offset + static_cast<int64_t>(w.bytes.size()));
    }
    if (offset + amount <= end)
        return SQLITE_OK;
    // Beyond the end: zeros, as SQLite expects of a short read.
    const int64_t have = std::max<int64_t>(0, end - offset);
    memset(static_cast<char*>(buffer) + have, 0, static_cast<size_t>(amount - have));
    return SQLITE_IOERR_SHORT_READ;
}

int x_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    File* file = file_of(f);
    count_operation();
    model.paths[file->path].pending.push_back({offset, std::string(static_cast<const char*>(buffer), amount)});
    return SQLITE_OK;
}

int x_truncate(sqlite3_file* f, sqlite3_int64 size)
{
    File* file = file_of(f);
    int rc = flush(file);
    if (rc != SQLITE_OK)
        return rc;
    return file->shim.real->pMethods->xTruncate(file->shim.real, size);
}

int x_sync(sqlite3_file* f, int flags)
{
    File* file = file_of(f);
    count_operation();
    // The model alone says what a cut leaves; the host keeps its power, so
    // its own sync (the larger part of a run's time) is left out.
    (void)flags;
    return flush(file);
}

int x_file_size(sqlite3_file* f, sqlite3_int64* size)
{
    File* file = file_of(f);
    int rc = file->shim.real->pMethods->xFileSize(file->shim.real, size);
    if (rc != SQLITE_OK)
        return rc;
    for (const Write& w : model.paths[file->path].pending)
        *size = std::max<sqlite3_int64>(*size, w.offset + static_cast<sqlite3_int64>(w.bytes.size()));
    return SQLITE_OK;
}

const sqlite3_io_methods io_methods = sim_vfs_io_methods({x_close, x_read, x_write, x_truncate, x_sync, x_file_size});

int x_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags)
{
    File* file = file_of(f);
    file->shim.base.pMethods = nullptr;
    file->shim.real = static_cast<sqlite3_file*>(sqlite3_malloc(model.real->szOsFile));
    if (!file->shim.real)
        return SQLITE_NOMEM;
    memset(file->shim.real, 0, static_cast<size_t>(model.real->szOsFile));
    const std::string path = name ? name : "";
    struct stat st {};
    const bool existed = !path.empty() && stat(path.c_str(), &st) == 0;
    int rc = model.real->xOpen(model.real, name, file->shim.real, flags, out_flags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->shim.real);
        return rc;
    }
    new (&file->path) std::string(path);
    if (!existed && !path.empty())
        model.paths[path].created_unsynced = true;
    model.sector = file->shim.real->pMethods->xSectorSize(file->shim.real);
    file->shim.base.pMethods = &io_methods;
    return SQLITE_OK;
}

int x_delete(sqlite3_vfs*, const char* name, int sync_dir)
{
    const std::string path = name;
    PathState& state = model.paths[path];
    // A deletion the directory does not keep yet may be undone by the cut:
    // the disk then holds what was durable of the file.
    if (!sync_dir && !state.created_unsynced && !model.deleted.count(path))
        model.deleted[path] = DeletedFile{read_file(path)};
    state.pending.clear();
    state.created_unsynced = false;
    if (sync_dir)
        model.deleted.erase(path);
    return model.real->xDelete(model.real, name, 0);  // the model keeps the folder's state
}

int x_access(sqlite3_vfs*, const char* name, int flags, int* out)
{
    int rc = model.real->xAccess(model.real, name, flags, out);
    // A file written but not yet on the disk exists for the program.
    if (rc == SQLITE_OK && !*out && flags == SQLITE_ACCESS_EXISTS) {
        auto it = model.paths.find(name);
        if (it != model.paths.end() && !it->second.pending.empty())
            *out = 1;
    }
    return rc;
}

}  // namespace

void powerloss_install(uint64_t cut_at, uint32_t seed)
{
    if (!model.real)
        model.real = sim_vfs_install(model.vfs, "powerloss", static_cast<int>(sizeof(File)), false,
                                     {x_open, x_delete, x_access});
    model.cut_at = cut_at;
    model.operations = 0;
    model.rng.seed(seed);
    model.paths.clear();
    model.deleted.clear();
    sim_powerloss_begin(count_operation);
}

uint64_t powerloss_operations() { return model.operations; }
