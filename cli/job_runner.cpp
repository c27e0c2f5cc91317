#include "cli/job_runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "cli/cli_texts.h"
#include "cli/completion.h"
#include "cli/folders.h"
#include "cli/interrupts.h"
#include "cli/monitor_thread.h"
#include "cli/output.h"
#include "cli/phone_wait.h"
#include "cli/progress.h"
#include "link/monitor.h"
#include "link/transport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Once the phone is seen the job waits only for the split and a replug.
constexpr int JobPhoneWaitSeconds = 15;

// Set once an interrupt has asked the job that owns the phone to stop.
bool stopAsked = false;

// Waits for a job while keeping Ctrl-C from cutting a write in half: before the job owns
// the phone an interrupt ends the program; afterwards it stops the job at its next
// exchange, unless the job is writing the phone, which refuses it once with a word.
JobOutcome waitForJob(Completion& job, const JobFolder& work) {
    bool told = false;
    while (!job.waitFor(100ms)) {
        if (interrupt_signal() == 0)
            continue;
        if (!link_jobOwnsPhone()) {
            progress_clear();
            output_line(stderr, cli_programName() + ": " + cli_text(SlotInterrupted));
            output_closeLog();
            if (work.isPrivate)
                folders_removeWorkDir(work.path);
            std::_Exit(cli_exitStatus(outcome_interrupted()));
        }
        interrupt_clear();
        if (flash_requestStop()) {
            stopAsked = true;
        } else if (!told) {
            progress_clear();
            output_line(stderr, cli_programName() + ": " + cli_text(SlotWriteGoesOn));
            told = true;
        }
    }
    return job.result;
}

// Runs a job on a worker and waits for it; the job's outcome.
JobOutcome runJob(JobStart start, const JobFolder& work) {
    Completion job;
    // A worker that cannot be started has touched nothing.
    JobOutcome outcome = outcome_failed(PhoneUntouched);
    if (start([&job](JobOutcome value) { job.finish(value); }) == 0)
        outcome = waitForJob(job, work);
    progress_clear();
    return outcome;
}

} // namespace

int runner_run(const CliOptions& options, const CliJob& job, JobOutcome checked,
               const JobFolder& work, double* seconds, JobOutcome* outcome) {
    *outcome = checked;
    if (!outcome_isDone(checked))
        return cli_exitStatus(checked);
    progress_beginJob(job.progress);
    int status = phone_select(options);
    if (status != ExitDone)
        return status;
    interrupt_catch();
    monitorthread_start();
    status = phone_wait(options.waitSeconds, job.noPhoneSlot, interrupt_signal());
    if (status == ExitDone) {
        appState.phoneWaitSeconds = JobPhoneWaitSeconds;
        Clock::time_point began = Clock::now();
        *outcome = runJob(job.start, work);
        *seconds = std::chrono::duration<double>(Clock::now() - began).count();
        progress_endJob();
        // A job stopped at an interrupt ends as interrupted, whatever its last exchange said.
        if (stopAsked && !outcome_isDone(*outcome))
            *outcome = outcome_interrupted();
        status = cli_exitStatus(*outcome);
    }
    monitorthread_stop();
    return status;
}

std::string runner_rate(uint64_t bytes, double seconds) {
    return progress_formatRate(seconds > 0 ? double(bytes) / seconds : 0.0);
}
