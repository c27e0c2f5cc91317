// The backup job: read ticked code groups out of the phone into a superfile.
#pragma once
#include <functional>
#include <string>

#include "jobs/outcome.h"
#include "superfile/catalogue.h"

// Which rows of the code-group list a backup reads, in row order (CG1 .. CG18).
struct BackupRows {
    bool ticked[OfferedRowCount];
};

// The rows ticked now, asked through ui_isGroupTicked.
BackupRows backup_tickedRows();
// Runs a whole backup on the calling thread (a worker): checks the target, waits for the
// phone, reads the rows and builds outFile. Shows every failure itself; how it ended is the
// outcome. blockSize is the job's copy of the write speed, for the loader upload.
JobOutcome backup_run(const std::string& outFile, const BackupRows& rows, int blockSize);
// As above with appState.writeSpeed, read on the calling thread.
JobOutcome backup_run(const std::string& outFile, const BackupRows& rows);
// Thread routine: a backup into a copy of appState.selectedFile of the rows ticked as it starts.
JobOutcome backup_thread();
// Starts backup_run on a worker thread at raised priority with copies of
// appState.selectedFile, appState.writeSpeed and of the ticked rows taken now, on the calling
// thread. done, if given, receives the outcome on the worker as its last act. 0 when started,
// -1 otherwise.
int backup_start(std::function<void(JobOutcome)> done = {});
// Reads the rows, builds outFile from the read-out images, tells the user and powers the
// phone down. The caller holds the phone. Publishes its step in jobProgress.
JobOutcome backup_readGroups(const std::string& outFile, const BackupRows& rows, int blockSize);
// For a caller that waits for the phone itself (the command line): the ticked rows (at
// least one, asked through ui_isGroupTicked), the paths, the target, the block size and
// whether the work folder is free, judged as the job will. Done, or the refusal after its
// message.
JobOutcome backup_checkBeforeWait(const std::string& outFile, int blockSize);
