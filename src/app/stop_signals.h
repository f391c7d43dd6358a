#pragma once
// SIGTERM and SIGINT end a run the way closing the window does: the loop stops after the frame
// it is in, the store and the trace are flushed whole, and the run exits 0. Without this a
// terminated run would lose its last saves and cut the trace mid-line. main() installs them before
// anything else, so that a stop during start-up (validation, the first load) ends the run the same
// way: the game never starts its loop, or leaves it at its first check.
void InstallStopSignals();
// Whether a stop signal has arrived since InstallStopSignals.
bool StopRequested();
