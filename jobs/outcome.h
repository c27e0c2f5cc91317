// How a job ended, handed to its caller as a value: the command line's exit status and the
// window's behaviour come from it, never from the words of the message it showed.
#pragma once

enum OutcomeKind {
    OutcomeDone,
    OutcomeRefused,     // refused before the phone: nothing was sent
    OutcomeNoPhone,     // no phone in flash mode came, or it could not be opened
    OutcomeFailed,      // failed after the phone was touched; phone says its state
    OutcomeInterrupted, // the user stopped it before the phone was taken
};

// What a refusal was about.
enum RefusalReason {
    RefusedNothing,
    RefusedFile,       // the flash file: missing, unreadable, damaged, failed its check
    RefusedWorkFolder, // the work folder: busy, unusable, the image set unreadable
    RefusedTarget,     // the backup's target file: none, existing, not writable
    RefusedSettings,   // the block size, a path too long, a catalogue without the group
};

// The phone as a failed job leaves it.
enum PhoneState {
    PhoneUntouched,           // nothing was sent to it
    PhoneInBootLoader,        // the RAM loader did not start; the boot loader still runs
    PhoneLoaderRunning,       // the RAM loader runs; nothing was erased
    PhoneErased,              // erased and partly written: it needs a new update
    PhoneWrittenNotRestarted, // every group written, the read-back failed; not restarted
    PhoneReadOutStopped,      // a backup stopped in the read-out; its memory is unchanged
};

struct JobOutcome {
    OutcomeKind kind = OutcomeDone;
    RefusalReason refused = RefusedNothing;
    PhoneState phone = PhoneUntouched;
};

inline JobOutcome outcome_done() {
    return {};
}
inline JobOutcome outcome_refused(RefusalReason why) {
    return {OutcomeRefused, why, PhoneUntouched};
}
inline JobOutcome outcome_noPhone() {
    return {OutcomeNoPhone, RefusedNothing, PhoneUntouched};
}
inline JobOutcome outcome_failed(PhoneState state) {
    return {OutcomeFailed, RefusedNothing, state};
}
inline JobOutcome outcome_interrupted() {
    return {OutcomeInterrupted, RefusedNothing, PhoneUntouched};
}
inline bool outcome_isDone(const JobOutcome& outcome) {
    return outcome.kind == OutcomeDone;
}
