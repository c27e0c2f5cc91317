// The device monitor and the hand-over of the phone between the monitor and a worker.
#pragma once

// Thread routine: runs until monitor_stop() (the window program never stops it).
void monitor_run();
// Asks monitor_run to return after its current pass; does not wait.
void monitor_stop();
// 1 when an answer with data arrived and status part 1 was set, 0 otherwise.
int flash_readVersion();

// A worker takes the phone: sets monitorPaused, then waits for an exchange the monitor
// has begun to end, and holds the link until link_releasePhone().
void link_takePhone();
void link_releasePhone();
// Waits up to appState.phoneWaitSeconds for phoneConnected; returns its value.
bool link_waitForPhone();
