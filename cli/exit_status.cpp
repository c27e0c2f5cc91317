/*
 * Maps a job outcome to the program's exit status.
 */
#include "cli/cli.h"

int cli_exitStatus(const JobOutcome& outcome) {
    switch (outcome.kind) {
    case OutcomeDone:
        return ExitDone;
    case OutcomeRefused:
        return ExitRefused;
    case OutcomeNoPhone:
        return ExitNoPhone;
    case OutcomeInterrupted:
        return ExitInterrupted;
    case OutcomeFailed:
        break;
    }
    // OutcomeFailed, and any kind the switch does not name, ends as ExitFailed.
    return ExitFailed;
}
