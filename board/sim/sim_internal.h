// sim_internal.h: what the parts of the simulated board share among
// themselves and show nobody else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// Timed scenario events (sim_scenario.cpp).
void sim_timed_reset();
uint64_t sim_timed_next_us();  // UINT64_MAX when none is left
void sim_timed_run(uint64_t now_us);  // runs every event due by now

// The command runner (sim_shell.cpp).
void sim_shell_reset();

// The register window (sim_window.cpp).
void sim_window_reset();
uint32_t sim_window_read(uint32_t offset);
void sim_window_write(uint32_t offset, uint32_t value);
// The bytes to the one register word in turn, as so many sim_window_write.
void sim_window_write_bytes(uint32_t offset, const uint8_t* bytes, size_t count);
bool sim_window_map_fails();

// The signal chain (sim_signal.cpp): scenario settings of the signals.
[[nodiscard]] bool sim_signal_scenario(const std::string& key, const std::string& value);
void sim_signal_reset();
// The volts on the DC converter's input of a multiplexer code (core_dcadc.cpp).
double sim_dcadc_input_volts(uint32_t code);
// The analog configuration register as the hardware holds it (core_analog.cpp).
uint32_t sim_analog_register();

// Keys from the terminal (sim_terminal.cpp): polls the terminal and queues
// what was typed; a no-op unless the terminal is on.
void sim_terminal_poll();
// The end of one of the program's sleeps: each key record that has arrived
// and waits counts one pass more (the journal reports the count on its read).
void sim_keypad_count_pass();
void sim_terminal_start();  // takes the terminal at once

// Sensors on the sockets by model (sim_plug.cpp): "plug <2|3> <preset>|off".
[[nodiscard]] bool sim_plug_setting(const std::string& key, const std::string& value);
// "layout_record_file PATH": every picture's layout record appended to PATH
// (sim_layout.cpp).
[[nodiscard]] bool sim_layout_setting(const std::string& key, const std::string& value);
void sim_layout_reset();

// The file layer under the power-loss model (sim_powerloss.cpp): the
// board calls on a file of the program's own go through these while it is
// on.  Each behaves as its system call.
bool sim_powerloss_on();
void sim_powerloss_operation();  // a write or sync: the cut may come here
[[nodiscard]] int sim_powerloss_open(const char* path, int flags, mode_t mode);  // an instrument path
void sim_powerloss_close(int fd);  // before the descriptor is closed
[[nodiscard]] ssize_t sim_powerloss_write(int fd, const void* buf, size_t count);
[[nodiscard]] int sim_powerloss_fsync(int fd);
[[nodiscard]] int sim_powerloss_rename(const char* from, const char* to);  // instrument paths
[[nodiscard]] int sim_powerloss_unlink(const char* path);  // an instrument path
[[nodiscard]] int sim_powerloss_fsync_dir(const std::string& host_folder);
