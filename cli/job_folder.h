// The work folder of a job run from the command line: --work-dir, or a private one in the
// system's temporary folder that goes at the end unless a message points the user to it.
#pragma once
#include <string>

#include "cli/cli.h"

struct JobFolder {
    std::string path;
    bool isPrivate = false;
    bool keep = false;

    ~JobFolder();
};

// Makes the folder the job's (appState.workDir). ExitDone, or ExitRefused after the message.
int jobfolder_prepare(const CliOptions& options, JobFolder* work);
// Keeps a private folder that holds anything besides its lock and says where it is: what
// a job read or split stays for a second try.
void jobfolder_keepWork(JobFolder* work);
