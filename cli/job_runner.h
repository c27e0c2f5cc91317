// Runs a phone job from the command line: selects the phone, starts the device monitor and
// waits for the phone, runs the job on a worker with its progress, keeps Ctrl-C from
// cutting a write in half, and turns the job's outcome into the exit status.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "cli/cli.h"
#include "cli/job_folder.h"
#include "cli/progress.h"
#include "jobs/outcome.h"

// The job's start procedure (update_start, backup_start): 0 when its worker runs and will
// hand its outcome to done.
using JobStart = int (*)(std::function<void(JobOutcome)> done);

// What the runner needs of a job.
struct CliJob {
    ProgressJob progress;
    int noPhoneSlot; // the job's own words for a phone that does not come
    JobStart start;
};

// Runs the job once its checks before the wait have passed (checked: their outcome); the
// exit status. *outcome is how the job ended (checked when it did not run), *seconds its
// running time. work: removed when an interrupt ends the program before the job has the
// phone.
int runner_run(const CliOptions& options, const CliJob& job, JobOutcome checked,
               const JobFolder& work, double* seconds, JobOutcome* outcome);
// What the job moved per second, for its summary line.
std::string runner_rate(uint64_t bytes, double seconds);
