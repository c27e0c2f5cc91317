// The work folder of a job: one job at a time per folder, across processes.
#pragma once
#include <string>

#include "platform/platform.h"

// Locks dir for the calling job until lock is released or destroyed. -1 after a message
// naming the folder: another job holds it, or it cannot be created or written.
int job_takeWorkFolder(const std::string& dir, FolderLock* lock);
