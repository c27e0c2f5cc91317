// The update job: split a flash file into the image set and write the set into the phone.
#pragma once
#include <functional>
#include <string>

#include "jobs/outcome.h"

// Runs a whole update of flashFile on the calling thread (a worker): checks the file,
// splits it into the image set of appState.workDir, waits for the phone and writes the set.
// Writes in blocks of blockSize bytes, the job's own copy of the write speed taken as it
// was started. Shows every failure itself; how it ended is the outcome.
JobOutcome update_run(const std::string& flashFile, int blockSize);
// As above with appState.writeSpeed, read on the calling thread.
JobOutcome update_run(const std::string& flashFile);
// Thread routine: an update of a copy of appState.selectedFile taken as it starts.
JobOutcome update_thread();
// Starts update_run on a worker thread at raised priority with copies of
// appState.selectedFile and appState.writeSpeed taken now, on the calling thread (the one that
// changes it), so a file chosen while the job runs cannot change it. done, if given, receives the
// outcome on the worker as its last act. 0 when the thread started, -1 otherwise.
int update_start(std::function<void(JobOutcome)> done = {});
// Writes the image set of appState.workDir into the phone, then removes the set and
// restarts the phone. The caller holds the phone. Publishes its step in jobProgress.
JobOutcome update_flash(int blockSize);
// For a caller that waits for the phone itself (the command line): the paths, the block
// size and whether the work folder is free, judged as the job will. Done, or the refusal
// after its message.
JobOutcome update_checkBeforeWait(int blockSize);
// The flash file's images as the split will write them: a loader first and at least one
// code-group byte to write behind it (also under --force: an erase with nothing to write
// would leave the phone empty). 0, or -1 after the message; before any wait.
int update_checkFile(const std::string& flashFile);
