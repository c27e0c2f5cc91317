// A split failure is worded in one place for the window (no path), the command line (the
// path given) and the jobs: which text, and what follows it.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/app_state.h"
#include "app/messages.h"
#include "tests/jobs/job_fixture.h"

using SplitMessage = JobTest;

TEST_F(SplitMessage, EachFailureHasItsWordsWithOrWithoutThePath) {
    std::string file = root + "/there.sbf";
    writeFile(file, pattern(10, 1));
    std::filesystem::create_directories(root + "/folder.shx");
    std::string absent = root + "/absent.shx";
    std::string work = appState.workDir;
    struct Case {
        SplitFailure why;
        bool shx;
        std::string path;
        int error;
        std::string text;
    } cases[] = {
        // The window: the reason alone; a superfile that cannot be opened has no words.
        {SplitCannotOpen, true, "", 0, slotText(SlotShxOpen)},
        {SplitCannotOpen, false, "", 0, ""},
        {SplitNotSuperfile, false, "", 0, slotText(SlotNotSuperfile)},
        {SplitDamaged, true, "", 0, slotText(SlotFileDamaged)},
        {SplitOk, false, file, 0, ""},
        // The command line: the path after the reason, the plain reason first.
        {SplitCannotOpen, true, absent, 0, slotText(SlotCliFileMissing) + " " + absent},
        {SplitCannotOpen, true, root + "/folder.shx", 0,
         slotText(SlotCliFileIsFolder) + " " + root + "/folder.shx"},
        {SplitCannotOpen, false, file, 0, slotText(SlotCliFlashUnreadable) + " " + file},
        {SplitCannotOpen, true, file, 0, slotText(SlotShxOpen) + " " + file},
        {SplitNotSuperfile, false, file, 0, slotText(SlotNotSuperfile) + " " + file},
        {SplitDamaged, false, file, 0, slotText(SlotFileDamaged) + " " + file},
        // An image set not written names the work folder, never the flash file.
        {SplitWriteFailed, false, file, 0, slotText(SlotCliSetNotWritten) + " " + work},
        {SplitWriteFailed, true, "", ENOSPC,
         slotText(SlotCliSetNotWritten) + " " + work + ": " + std::strerror(ENOSPC)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msg_splitFailureText(c.why, c.shx, c.path, c.error), c.text)
            << c.why << " " << c.shx << " " << c.path;
}
