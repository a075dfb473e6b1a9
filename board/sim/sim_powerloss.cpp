// sim_powerloss.cpp: what a disk keeps of the program's own files when the
// power goes.
//
// Workload: the program writes few files of its own (recordings, the error
// log, the lubrication log, the learning curve) in few large writes or many
// short appends, and makes them durable with board_fsync, board_rename and
// board_fsync_dir.  A test cuts the power at one chosen write or sync and
// then looks at what is left, so the model keeps, beside the host's files
// (which always hold what the program wrote, as the cache of a running
// system would show it), what the disk is sure to hold:
//
//   - per file (an inode: it keeps its bytes across a rename), the content
//     of its last board_fsync and the changes since (writes, and the
//     truncation of an open with O_TRUNC);
//   - per name, the file the folder held at its last board_fsync_dir, and
//     the creations, renames and removals since.
//
// At the cut each file keeps a random subset of its unsynced sectors
// (4096-byte pieces of its writes), applied in a random order, the last one
// possibly torn; a truncation and each creation, rename or removal is kept
// or lost by chance.  No byte outside a written range changes.  The host's files
// are then rewritten to that.  SQLite's files are not here: the test's
// SQLite file system models them the same way.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t SECTOR_BYTES = 4096;
constexpr int NO_FILE = -1;  // a name the disk holds no file under

struct Change {
    bool truncate;  // O_TRUNC at an open: the file emptied
    off_t offset;
    std::string bytes;
};

struct Inode {
    std::string durable;  // what the disk holds since the last sync
    std::vector<Change> pending;
};

enum class NameOpKind { Create, Rename, Remove };

struct NameOp {
    NameOpKind kind;
    std::string from;  // host paths; from is empty for a creation
    std::string to;  // empty for a removal
    int inode;
};

struct PowerLoss {
    bool on = false;
    void (*on_operation)() = nullptr;
    std::vector<Inode> inodes;
    std::map<int, int> fd_inode;  // open descriptors of tracked files
    std::map<int, bool> fd_append;
    std::map<std::string, int> live;  // host path -> inode, as the program sees it
    std::map<std::string, int> durable_names;  // host path -> inode or NO_FILE, as the disk holds it
    std::vector<NameOp> name_ops;  // since the folders' last sync
};
PowerLoss pl;

std::string read_whole(const std::string& path)
{
    std::string out;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return out;
    char b[65536];
    size_t n;
    while ((n = fread(b, 1, sizeof b, fp)) > 0)
        out.append(b, n);
    fclose(fp);
    return out;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

void apply(std::string& content, const Change& c, size_t length)
{
    if (c.truncate) {
        content.clear();
        return;
    }
    const size_t at = static_cast<size_t>(c.offset);
    if (content.size() < at + length)
        content.resize(at + length, '\0');  // a hole reads as zeros
    content.replace(at, length, c.bytes, 0, length);
}

// The inode under a host path, a tracked one or one made now for a file
// that was there (durable, as everything before the model began).
int inode_of(const std::string& host)
{
    auto it = pl.live.find(host);
    if (it != pl.live.end())
        return it->second;
    if (!exists(host))
        return NO_FILE;
    pl.inodes.push_back(Inode{read_whole(host), {}});
    const int ino = static_cast<int>(pl.inodes.size()) - 1;
    pl.live[host] = ino;
    if (!pl.durable_names.count(host))
        pl.durable_names[host] = ino;
    return ino;
}

void apply_name_op(std::map<std::string, int>& names, const NameOp& op)
{
    if (op.kind == NameOpKind::Create) {
        names[op.to] = op.inode;
        return;
    }
    if (op.kind == NameOpKind::Remove) {
        names[op.from] = NO_FILE;
        return;
    }
    auto from = names.find(op.from);
    if (from == names.end() || from->second == NO_FILE)
        return;  // the disk does not hold the file under its old name
    names[op.to] = from->second;
    from->second = NO_FILE;
}

void dir_synced(const std::string& host_folder)
{
    // The folder's entries as they are now: its creations and renames are
    // durable, in their order.
    std::vector<NameOp> rest;
    for (const NameOp& op : pl.name_ops) {
        const bool here = (!op.to.empty() && folder_of(op.to) == host_folder) ||
            (!op.from.empty() && folder_of(op.from) == host_folder);
        if (here)
            apply_name_op(pl.durable_names, op);
        else
            rest.push_back(op);
    }
    pl.name_ops = std::move(rest);
}

void write_file(const std::string& host, const std::string& content)
{
    FILE* fp = fopen(host.c_str(), "wb");
    if (!fp)
        return;
    (void)!fwrite(content.data(), 1, content.size(), fp);
    fclose(fp);
}

}  // namespace

void sim_powerloss_begin(void (*on_operation)())
{
    pl = PowerLoss{};
    pl.on = true;
    pl.on_operation = on_operation;
}

void sim_powerloss_end() { pl = PowerLoss{}; }

bool sim_powerloss_on() { return pl.on; }

void sim_powerloss_cut(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<std::string> contents(pl.inodes.size());
    for (size_t i = 0; i < pl.inodes.size(); ++i) {
        const Inode& ino = pl.inodes[i];
        std::string content = ino.durable;
        std::vector<Change> sectors;
        for (const Change& c : ino.pending) {
            if (c.truncate) {
                if (coin(rng)) {
                    content.clear();
                    sectors.clear();
                }
                continue;
            }
            // The pieces of the write that fall in each sector of the file.
            size_t at = 0;
            while (at < c.bytes.size()) {
                const size_t abs = static_cast<size_t>(c.offset) + at;
                const size_t n = std::min(c.bytes.size() - at, SECTOR_BYTES - abs % SECTOR_BYTES);
                if (coin(rng))
                    sectors.push_back({false, static_cast<off_t>(abs), c.bytes.substr(at, n)});
                at += n;
            }
        }
        std::shuffle(sectors.begin(), sectors.end(), rng);
        for (size_t s = 0; s < sectors.size(); ++s) {
            size_t n = sectors[s].bytes.size();
            if (s + 1 == sectors.size())
                n = std::uniform_int_distribution<size_t>(0, n)(rng);  // torn
            apply(content, sectors[s], n);
        }
        contents[i] = std::move(content);
    }
    std::map<std::string, int> names = pl.durable_names;
    for (const NameOp& op : pl.name_ops)
        if (coin(rng))
            apply_name_op(names, op);
    for (const NameOp& op : pl.name_ops)
        for (const std::string& n : {op.from, op.to})
            if (!n.empty() && !names.count(n))
                names[n] = NO_FILE;
    for (const auto& [host, ino] : names) {
        if (ino == NO_FILE)
            (void)::unlink(host.c_str());
        else
            write_file(host, contents[static_cast<size_t>(ino)]);
    }
    sim_journal("power cut: %zu files, %zu names", pl.inodes.size(), names.size());
}

int sim_powerloss_open(const char* path, int flags, mode_t mode)
{
    const std::string host = board_path(path);
    const bool existed = exists(host);
    // The file as it was, before an O_TRUNC empties it.
    const int before = existed ? inode_of(host) : NO_FILE;
    const int fd = ::open(host.c_str(), flags, mode);
    if (fd < 0)
        return fd;
    int ino = before;
    if (ino == NO_FILE) {
        pl.inodes.push_back(Inode{});
        ino = static_cast<int>(pl.inodes.size()) - 1;
        pl.live[host] = ino;
        if (!pl.durable_names.count(host))
            pl.durable_names[host] = NO_FILE;
        pl.name_ops.push_back({NameOpKind::Create, "", host, ino});
    } else if (flags & O_TRUNC) {
        pl.inodes[static_cast<size_t>(ino)].pending.push_back({true, 0, {}});
    }
    pl.fd_inode[fd] = ino;
    pl.fd_append[fd] = (flags & O_APPEND) != 0;
    return fd;
}

void sim_powerloss_close(int fd)
{
    pl.fd_inode.erase(fd);
    pl.fd_append.erase(fd);
}

void sim_powerloss_operation()
{
    if (pl.on && pl.on_operation)
        pl.on_operation();
}

ssize_t sim_powerloss_write(int fd, const void* buf, size_t count)
{
    auto it = pl.fd_inode.find(fd);
    if (it == pl.fd_inode.end())
        return ::write(fd, buf, count);
    off_t offset = 0;
    if (pl.fd_append[fd]) {
        struct stat st {};
        offset = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    } else {
        offset = ::lseek(fd, 0, SEEK_CUR);
    }
    sim_powerloss_operation();
    const ssize_t n = ::write(fd, buf, count);
    if (n > 0 && offset >= 0)
        pl.inodes[static_cast<size_t>(it->second)].pending.push_back(
            {false, offset, std::string(static_cast<const char*>(buf), static_cast<size_t>(n))});
    return n;
}

int sim_powerloss_fsync(int fd)
{
    sim_powerloss_operation();
    // The model says what is durable; the host keeps its power, so its own
    // sync is left out (it is most of a test's time).
    const int rc = ::fcntl(fd, F_GETFD) < 0 ? -1 : 0;
    auto it = pl.fd_inode.find(fd);
    if (rc == 0 && it != pl.fd_inode.end()) {
        Inode& ino = pl.inodes[static_cast<size_t>(it->second)];
        for (const Change& c : ino.pending)
            apply(ino.durable, c, c.bytes.size());
        ino.pending.clear();
    }
    return rc;
}

int sim_powerloss_rename(const char* from, const char* to)
{
    const std::string hf = board_path(from), ht = board_path(to);
    const int ino = inode_of(hf);
    (void)inode_of(ht);  // what the new name held, as the disk may still hold it
    const int rc = ::rename(hf.c_str(), ht.c_str());
    if (rc != 0 || ino == NO_FILE)
        return rc;
    pl.live.erase(hf);
    pl.live[ht] = ino;
    if (!pl.durable_names.count(ht))
        pl.durable_names[ht] = NO_FILE;
    pl.name_ops.push_back({NameOpKind::Rename, hf, ht, ino});
    return rc;
}

int sim_powerloss_unlink(const char* path)
{
    const std::string host = board_path(path);
    const int ino = inode_of(host);  // the file the disk may still hold under the name
    const int rc = ::unlink(host.c_str());
    if (rc != 0 || ino == NO_FILE)
        return rc;
    pl.live.erase(host);
    pl.name_ops.push_back({NameOpKind::Remove, host, "", ino});
    return rc;
}

int sim_powerloss_fsync_dir(const std::string& host_folder)
{
    sim_powerloss_operation();
    struct stat st {};
    if (::stat(host_folder.c_str(), &st) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    dir_synced(host_folder);
    return 0;
}
