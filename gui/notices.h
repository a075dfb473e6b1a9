// notices.h: the start-up notices that open_gui shows in place of the
// operator logon.
//
// Invalid board number (PCB number 271990000 in the device block): the
// message box without automatic close, menu InvalidPCB.  Invalid database:
// structure 39 with the shutdown request armed, so that Enter switches the
// instrument off.
#pragma once

#include "gui/screen.h"

#include <cstdint>

constexpr int32_t INVALID_PCB_NUMBER = 271990000;

void InvalidPcb_CreateMenu();
void InvalidPcb_HandleBtnEnter();
void InvalidPcb_ExitMenu();
void InvalidDatabase_CreateMenu();
void InvalidDatabase_HandleBtnEnter();

extern const ScreenRecord invalid_pcb_screen;
extern const ScreenRecord invalid_database_screen;
