// qordaapp.h: the process frame: start-up, the hand-over to the main loop
// and the shutdown by exit code.
//
// qordaapp_main is the whole life of the process: command line, signal
// handlers, lock file and device information file, device opening and
// initialisation, the periodic registrations, then open_gui, then saving,
// the farewell screen, closing every device and, for every exit code but
// 0, the power-off.  It returns 0 after the shutdown; the process ends at
// once (exit code 1) only when the lock file cannot be written.  It is the
// one module that calls every subsystem; the state it fills is
// core/process.h.
#pragma once

#include "core/process.h"

[[nodiscard]] int qordaapp_main(int argc, char** argv);

// ---- Steps of the start-up and the shutdown -------------------------------------
[[nodiscard]] int createlockfile();
[[nodiscard]] int createInfoFile();
void deleteJournalFiles();
void createLubeLog();
void system_init();
[[nodiscard]] int openAllDevice();
void closeAllDevice();
// Chooses the database (the tank test database in the tank test
// configuration, else the route database), opens the shared connection,
// reads its PC information and rewrites its device information row.
void openDatabase();
void setup_networking();
void powerOffDisplay();

// ---- Signals ------------------------------------------------------------------
void install_signal_handlers();
void signal_int_handler(int sig);
void signal_quit_handler(int sig);
void signal_fpe_handler(int sig);
void signal_usr1_handler(int sig);
void signal_usr2_handler(int sig);
void signal_watchdog_handler(int sig);
