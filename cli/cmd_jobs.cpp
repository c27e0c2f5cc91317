// The commands that talk to the phone: update and backup. Each runs the device monitor
// on a thread of its own, as the window program does, and the job on a worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/folders.h"
#include "cli/output.h"
#include "cli/phone_wait.h"
#include "cli/progress.h"
#include "cli/terminal_ui.h"
#include "jobs/backup.h"
#include "jobs/file_check.h"
#include "jobs/job_progress.h"
#include "jobs/update.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "superfile/info.h"

namespace {

using namespace std::chrono_literals;

// Lock-free, so the handler may set it.
std::atomic<int> interruptSignal{0};

void onInterrupt(int signalNumber) {
    interruptSignal = signalNumber;
}

// A hang-up (terminal closed, ssh gone) is taken like Ctrl-C; a closed output pipe only
// stops the output: neither may end the program between two blocks of a write.
void catchInterrupts() {
    process_onInterrupt(onInterrupt);
}

// An outcome handed from a thread to the main thread.
struct Completion {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    JobOutcome result;

    void finish(JobOutcome value) {
        std::lock_guard<std::mutex> guard(lock);
        result = value;
        done = true;
        changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [this] { return done; });
    }
};

Completion monitorEnded;
// Removed when an interrupt ends the program before the job has the phone.
std::string privateWorkDir;

void startMonitor() {
    appState.monitorStop = false;
    thread_start(
        [] {
            monitor_run();
            monitorEnded.finish(outcome_done());
        },
        false);
}

// Stops the monitor, waits a while for it to end, and lets go of the phone.
void stopMonitor() {
    monitor_stop();
    monitorEnded.waitFor(5s);
    link_closeAtExit(1000);
}

// Set once an interrupt has asked the job that owns the phone to stop.
bool stopAsked = false;

// Waits for a job while keeping Ctrl-C from cutting a write in half: before the job owns
// the phone an interrupt ends the program; afterwards it stops the job at its next
// exchange, unless the job is writing the phone, which refuses it once with a word.
JobOutcome waitForJob(Completion& job) {
    bool told = false;
    while (!job.waitFor(100ms)) {
        if (interruptSignal == 0)
            continue;
        if (!link_jobOwnsPhone()) {
            progress_clear();
            output_line(stderr, cli_programName() + ": " + cli_text(SlotInterrupted));
            output_closeLog();
            folders_removeWorkDir(privateWorkDir);
            std::_Exit(cli_exitStatus(outcome_interrupted()));
        }
        interruptSignal = 0;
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
JobOutcome runJob(int (*start)(std::function<void(JobOutcome)>)) {
    Completion job;
    // A worker that cannot be started has touched nothing.
    JobOutcome outcome = outcome_failed(PhoneUntouched);
    if (start([&job](JobOutcome value) { job.finish(value); }) == 0)
        outcome = waitForJob(job);
    progress_clear();
    return outcome;
}

using Clock = std::chrono::steady_clock;

// Once the phone is seen the job waits only for the split and a replug.
constexpr int JobPhoneWaitSeconds = 15;

// Refuses a flash file that cannot be split, with the words the job would use, before
// any wait for the phone.
int checkFlashFile(const std::string& path, FlashFileInfo* info) {
    if (!file_isRegular(path.c_str())) {
        std::error_code error;
        int slot =
            std::filesystem::is_directory(path, error) ? SlotCliFileIsFolder : SlotCliFileMissing;
        ui_showMessage((std::string(cli_text(slot)) + " " + path).c_str(),
                       cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    SplitFailure why = SplitOk;
    if (flashfile_info(path, info, &why) == 0)
        return ExitDone;
    int slot = why == SplitDamaged        ? SlotFileDamaged
               : why == SplitNotSuperfile ? SlotNotSuperfile
                                          : 0;
    if (why == SplitCannotOpen)
        ui_showMessage((std::string(cli_text(SlotCliFlashUnreadable)) + " " + path).c_str(),
                       cli_text(SlotErrorCaption), MessageError);
    else if (slot != 0)
        ui_showMessage(cli_text(slot), cli_text(SlotErrorCaption), MessageError);
    ui_showMessage(cli_text(SlotSplitFailed), cli_text(SlotWarningCaption), MessageWarning);
    return ExitRefused;
}

// The work folder of a job: --work-dir, or a private one removed at the end.
struct WorkFolder {
    std::string path;
    bool isPrivate = false;
    bool keep = false;

    ~WorkFolder() {
        if (isPrivate && !keep)
            folders_removeWorkDir(path);
    }
};

int prepareWorkFolder(const CliOptions& options, WorkFolder* work) {
    if (!options.workDir.empty()) {
        work->path = options.workDir;
    } else {
        work->path = folders_makePrivateWorkDir();
        work->isPrivate = !work->path.empty();
        if (work->path.empty()) {
            ui_showMessage(cli_text(SlotCliSetNotWritten), cli_text(SlotErrorCaption),
                           MessageError);
            return ExitRefused;
        }
    }
    appState.workDir = work->path;
    privateWorkDir = work->isPrivate ? work->path : "";
    return ExitDone;
}

std::string throughput(uint64_t bytes, double seconds) {
    return progress_formatRate(seconds > 0 ? double(bytes) / seconds : 0.0);
}

// Selects the phone, waits for it and runs the job; the exit status. *outcome is the job's
// when it ran.
int runWithPhone(const CliOptions& options, int noPhoneSlot,
                 int (*start)(std::function<void(JobOutcome)>), double* seconds,
                 JobOutcome* outcome) {
    int status = phone_select(options);
    if (status != ExitDone)
        return status;
    catchInterrupts();
    startMonitor();
    status = phone_wait(options.waitSeconds, noPhoneSlot, interruptSignal);
    if (status == ExitDone) {
        appState.phoneWaitSeconds = JobPhoneWaitSeconds;
        Clock::time_point began = Clock::now();
        *outcome = runJob(start);
        *seconds = std::chrono::duration<double>(Clock::now() - began).count();
        progress_endJob();
        // A job stopped at an interrupt ends as interrupted, whatever its last exchange said.
        if (stopAsked && !outcome_isDone(*outcome))
            *outcome = outcome_interrupted();
        status = cli_exitStatus(*outcome);
    }
    stopMonitor();
    return status;
}

// Whether a private work folder holds anything besides its lock: what a message may
// point the user to.
bool holdsWork(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.path().filename() != LockFileName)
            return true;
    return false;
}

std::string groupList(const CodeGroupSelection& groups) {
    std::string text;
    for (int row = 0; row < OfferedRowCount; ++row)
        if (selection_test(&groups, OfferedGroups[row]))
            text += (text.empty() ? "" : ",") + std::to_string(OfferedGroups[row]);
    return text.empty() ? "-" : text;
}

} // namespace

int cmd_update(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    appState.selectedFile = options.args[0];
    filecheck_setForce(options.force);
    if (options.noVerify)
        appState.verifyAfterWrite = false;
    // Checked before the monitor starts, so a refused file sends not even a query. The job
    // checks again; with --force it logs the findings there.
    if (!options.force && file_isRegular(options.args[0].c_str()) &&
        filecheck_beforeUpdate(options.args[0]) != 0)
        return ExitRefused;
    FlashFileInfo info;
    int status = checkFlashFile(options.args[0], &info);
    if (status != ExitDone)
        return status;
    WorkFolder work;
    if ((status = prepareWorkFolder(options, &work)) != ExitDone)
        return status;
    if (update_checkFile(options.args[0]) != 0)
        return cli_exitStatus(outcome_refused(RefusedFile));
    JobOutcome outcome = update_checkBeforeWait(appState.writeSpeed);
    if (!outcome_isDone(outcome))
        return cli_exitStatus(outcome);
    progress_beginJob(ProgressJob::Update);
    double seconds = 0;
    status = runWithPhone(options, SlotUpdateNoPhone, update_start, &seconds, &outcome);
    // What was written; a read-back after it counts its own bytes.
    uint64_t bytes = 0;
    for (const ImageInfo& image : info.images)
        bytes += image.length;
    if (status == ExitDone)
        output_line(stdout,
                    cli_format(SlotCliUpdateSummary, std::to_string(info.images.size()),
                               progress_formatBytes(bytes), progress_formatDuration(seconds),
                               throughput(bytes, seconds)));
    else if (outcome.kind == OutcomeFailed)
        ui_showMessage(cli_text(SlotCliUpdateStopped), cli_text(SlotErrorCaption), MessageError);
    else if (status == ExitInterrupted)
        output_line(stderr, cli_programName() + ": " + cli_text(SlotStateBootLoader));
    // A message that points to the image set in the work folder finds it there.
    if (status == ExitFailed && work.isPrivate && holdsWork(work.path)) {
        work.keep = true;
        output_line(stderr, std::string(cli_text(SlotCliWorkKept)) + " " + work.path);
    }
    return status;
}

int cmd_backup(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneOutput);
    // What is written is a superfile, and only a name that says so keeps it one.
    const std::string& target = options.args[0];
    if (target.size() < 4 || (target.compare(target.size() - 4, 4, ".sbf") != 0 &&
                              target.compare(target.size() - 4, 4, ".SBF") != 0))
        return cli_usageError(options, SlotCliErrBackupTarget, target);
    if (!cli_checkLoader())
        return ExitRefused;
    appState.selectedFile = options.args[0];
    // A backup is not written over another one unless asked to.
    if (!options.force && file_exists(appState.selectedFile.c_str())) {
        std::string text = std::string(cli_text(SlotTargetExists)) + " " + appState.selectedFile;
        ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
        return ExitRefused;
    }
    for (int row = 0; row < OfferedRowCount; ++row)
        terminal_setTicked(row, selection_test(&options.groups, OfferedGroups[row]));
    WorkFolder work;
    int status = prepareWorkFolder(options, &work);
    if (status != ExitDone)
        return status;
    JobOutcome outcome = backup_checkBeforeWait(appState.selectedFile, appState.writeSpeed);
    if (!outcome_isDone(outcome))
        return cli_exitStatus(outcome);
    progress_beginJob(ProgressJob::Backup);
    double seconds = 0;
    status = runWithPhone(options, SlotBackupNoPhone, backup_start, &seconds, &outcome);
    uint64_t bytes = jobProgress.totalBytes;
    if (status == ExitDone) {
        output_line(stdout, cli_format(SlotCliBackupSummary, progress_formatBytes(bytes),
                                       progress_formatDuration(seconds), throughput(bytes, seconds),
                                       options.args[0], groupList(options.groups)));
    } else if (status == ExitInterrupted) {
        // Nothing of it stays: the private folder goes with what was read.
        output_line(stderr, cli_programName() + ": " + cli_text(SlotBackupInterrupted));
    } else if (outcome.kind == OutcomeFailed) {
        ui_showMessage(cli_text(SlotCliBackupStopped), cli_text(SlotErrorCaption), MessageError);
        // What was read out is kept, so a second try need not be the only copy.
        if (work.isPrivate && holdsWork(work.path)) {
            work.keep = true;
            output_line(stderr, std::string(cli_text(SlotCliWorkKept)) + " " + work.path);
        }
    }
    return status;
}

int cmd_monitor(const CliOptions& options) {
    if (!options.args.empty())
        return cli_usageError(options, SlotCliErrNoArguments);
    if (!options.device.empty())
        phone_select(options); // watching needs no single phone, but one may be asked for
    terminal_setStamped(true);
    catchInterrupts();
    if (options.once) {
        // One look, the versions if a phone answers, then the state as it stands.
        terminal_setStatusShown(false);
        startMonitor();
        Clock::time_point began = Clock::now();
        while (terminal_statusWrites() == 0 && Clock::now() - began < 15s && interruptSignal == 0)
            std::this_thread::sleep_for(50ms);
        began = Clock::now();
        while (appState.phoneConnected && terminal_status(1).empty() && Clock::now() - began < 5s &&
               interruptSignal == 0)
            std::this_thread::sleep_for(50ms);
        bool connected = appState.phoneConnected;
        stopMonitor();
        std::string stamp = terminal_stamp();
        output_line(stdout, stamp + terminal_status(0));
        if (connected && !terminal_status(1).empty())
            output_line(stdout, stamp + terminal_status(1));
        return connected ? ExitDone : ExitNoPhone;
    }
    startMonitor();
    // Watching ends with Ctrl-C, or when nobody reads the output any more (exit 0).
    while (interruptSignal == 0 && !output_stdoutGone() && !monitorEnded.waitFor(100ms)) {
    }
    stopMonitor();
    return ExitDone;
}
