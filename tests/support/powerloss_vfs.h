// powerloss_vfs.h: a power-loss model for SQLite, registered as the
// default VFS by a test in its own process (the program's code unchanged).
//
// The VFS wraps the default one and passes its sector size and device
// characteristics through.  It keeps every file's writes since that
// file's last sync in memory (reads see them), as an operating system's
// cache would; a sync writes them through (without the host's own sync:
// the host keeps its power, and the model alone says what a cut leaves).
// A file created since its last sync, and a file deleted without a
// directory sync, are not yet durable.
// The program's own files (board_open and board_write on a file) are on
// the simulated board's model of the same kind (sim_powerloss_begin), and
// their writes and syncs count with SQLite's.
// At the chosen write or sync (counted over all files from 1) the power is
// cut: of the unsynced sectors a random subset is kept, in a random order,
// the last one possibly torn; files not yet durable are dropped or come
// back by chance, on both models; then the process ends with
// _exit(POWERLOSS_EXIT_CODE), without unwinding through SQLite.
#pragma once

#include <cstdint>

constexpr int POWERLOSS_EXIT_CODE = 77;

// Registers the model as the default VFS; cut_at 0 never cuts.  seed picks
// the kept subset.
void powerloss_install(uint64_t cut_at, uint32_t seed);
// Writes and syncs counted so far.
uint64_t powerloss_operations();
