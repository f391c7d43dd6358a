#pragma once
// SIGTERM and SIGINT end a run the way closing the window does: the loop stops after the frame
// it is in, the store and the trace are flushed whole, and the run exits 0. Without this a
// terminated run would lose its last saves and cut the trace mid-line.
void InstallStopSignals();
// Whether a stop signal has arrived since InstallStopSignals.
bool StopRequested();
