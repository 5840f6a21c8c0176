#pragma once

#include <atomic>

// The signal (SIGINT, SIGTERM or SIGHUP) that asked the command to stop, 0 while none has. Long
// work reads it and ends; outputs not yet written are then not written at all.
std::atomic<int>& Stop_Signal();

// Makes SIGINT, SIGTERM and SIGHUP ask the command to stop (the second one ends the program at
// once). main calls it first thing, so a signal that comes while the program is still starting is
// already a stop.
void Install_Stop_Handlers();

// The exit status of a command ended by a stop: 128 + the signal's number.
inline int Stopped_Status() {
  return 128 + Stop_Signal().load();
}
