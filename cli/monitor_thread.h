// The device monitor on a thread of its own, as the window program runs it: it finds and
// opens the phone that a job then takes, and tells its state.
#pragma once
#include <chrono>

void monitorthread_start();
// Stops the monitor, waits a while for it to end, and lets go of the phone.
void monitorthread_stop();
// Waits up to timeout for the monitor to end by itself; true when it has.
bool monitorthread_ended(std::chrono::milliseconds timeout);
