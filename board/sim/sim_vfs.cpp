// sim_vfs.cpp: the VFS calls a model passes through to the host's VFS.
#include "board/sim/sim_vfs.h"

namespace {

// pAppData is set by sim_vfs_install to the VFS that was the default before it, so each forwarder
// reaches it without a global.
sqlite3_vfs* host(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int x_access(sqlite3_vfs* v, const char* name, int flags, int* out)
{
    // The host gets its own record, not v, because its methods may read their own pAppData.
    return host(v)->xAccess(host(v), name, flags, out);
}
int x_full_pathname(sqlite3_vfs* v, const char* name, int n, char* out)
{
    return host(v)->xFullPathname(host(v), name, n, out);
}
void* x_dl_open(sqlite3_vfs* v, const char* name) { return host(v)->xDlOpen(host(v), name); }
void x_dl_error(sqlite3_vfs* v, int n, char* out) { host(v)->xDlError(host(v), n, out); }
void (*x_dl_sym(sqlite3_vfs* v, void* h, const char* sym))(void) { return host(v)->xDlSym(host(v), h, sym); }
void x_dl_close(sqlite3_vfs* v, void* h) { host(v)->xDlClose(host(v), h); }
int x_randomness(sqlite3_vfs* v, int n, char* out) { return host(v)->xRandomness(host(v), n, out); }
int x_sleep(sqlite3_vfs* v, int us) { return host(v)->xSleep(host(v), us); }
int x_current_time(sqlite3_vfs* v, double* out) { return host(v)->xCurrentTime(host(v), out); }
int x_last_error(sqlite3_vfs* v, int n, char* out)
{
    // A VFS may leave this method null; 0 then means no error code to report.
    return host(v)->xGetLastError ? host(v)->xGetLastError(host(v), n, out) : 0;
}

}  // namespace

sqlite3_vfs* sim_vfs_install(sqlite3_vfs& v, const char* name, int own_size, bool real_follows,
                             const SimVfsCalls& calls)
{
    // Looked up before registering, since afterwards the default would be v itself. v must not
    // already be the default, or its forwarders would call themselves.
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real)
        return nullptr;
    v = sqlite3_vfs{};
    v.iVersion = 1;
    // SQLite allocates this many bytes per open file: own_size 24 over a host record of 120 gives
    // 144 when real_follows.
    v.szOsFile = own_size + (real_follows ? real->szOsFile : 0);
    v.mxPathname = real->mxPathname;
    // Only the pointer is kept, so name and v must outlive the registration.
    v.zName = name;
    v.pAppData = real;
    v.xOpen = calls.open;
    v.xDelete = calls.remove;
    v.xAccess = calls.access ? calls.access : x_access;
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
        return nullptr;
    return real;
}
