// The device monitor and the hand-over of the phone between the monitor and a worker.
#pragma once
#include <cstddef>

// Thread routine: watches for the phone and keeps the two status parts up to date until
// monitor_stop() (the window program never stops it). Polls four times a second while no
// phone is attached, asks RQSW every two seconds while one is, and sleeps on
// appState.pauseChanged while a job owns the phone.
void monitor_run();
// Asks monitor_run to return after its current pass; does not wait.
void monitor_stop();
// After RESTART or POWER_DOWN: the phone reboots, so the monitor waits about two seconds
// before it looks for it again (opening it sooner would talk to a phone going away).
void monitor_graceAfterClose();
// Sends RQSW and sets status part 1: 1 when an answer with data arrived, 0 otherwise.
// Takes the link itself and does nothing while a job owns the phone.
int flash_readVersion();
// Status part 1 text of the data of an RQSW answer: "FW: a / Flex: b" when the data hold a
// ':' (split like strtok at ':'; the answer's closing ETX is not shown), else SlotNoVersion.
void monitor_versionText(const char* data, char* out, size_t capacity);

// With a phone chosen (--device) that the monitor does not find: 0 when no other phone is
// attached either, 1 when the chosen phone left and another is at *bus:*device (a quick
// replug), 2 when the chosen one was never seen and another is there.
int monitor_whereElse(int* bus, int* device);

// A worker takes the phone: sets monitorPaused, then waits for an exchange the monitor
// has begun to end, and holds the link until link_releasePhone().
void link_takePhone();
// Whether a job owns the phone now (from link_takePhone to link_releasePhone): the one
// question the window's close and the command line's Ctrl-C ask.
bool link_jobOwnsPhone();
void link_releasePhone();
// Waits up to appState.phoneWaitSeconds for phoneConnected; returns its value.
bool link_waitForPhone();
// At exit: releases and closes the phone if the link can be had within waitMs.
// 0 when the link was free (and the handle, if any, closed), -1 otherwise.
int link_closeAtExit(int waitMs);
