// Paths, files, folders and threads of the platform helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "platform/platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Turns '|' into this platform's separator, so each case is written once for every platform.
std::string sep(const std::string& text) {
    std::string converted = text;
    std::replace(converted.begin(), converted.end(), '|', path_separator());
    return converted;
}

// An empty folder gives the bare name, and a folder that already ends in a separator, '/'
// included, gets none added.
TEST(Path, JoinsWithOneSeparator) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined; // '|' stands for this platform's separator
    } cases[] = {
        {"", "a.lng", "a.lng"},
        {"install", "a.lng", "install|a.lng"},
        {"install|", "a.lng", "install|a.lng"},
        {"install/", "a.lng", "install/a.lng"},
        {"C:|Program Files|Vantrel", "Default.ldr", "C:|Program Files|Vantrel|Default.ldr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_join(sep(c.dir), c.name), sep(c.joined)) << c.dir;
}

// Always eight digits, zero-padded and in upper case, whatever the address.
TEST(Path, ImageNamesUseUpperCaseHex) {
    EXPECT_EQ(path_imageName(0x10000000), "10000000.smg");
    EXPECT_EQ(path_imageName(0xabcdef01), "ABCDEF01.smg");
    EXPECT_EQ(path_imageName(0x00000000), "00000000.smg");
    EXPECT_EQ(path_imageName(0xffffffff), "FFFFFFFF.smg");
}

// The test executable's name differs by platform; finding it as a regular file in path_programDir
// shows that the folder is the running program's.
TEST(Path, ProgramDirHoldsTheRunningProgram) {
#ifdef _WIN32
    const char* self = "platform_test.exe";
#else
    const char* self = "platform_test";
#endif
    std::string dir = path_programDir();
    EXPECT_TRUE(file_isRegular(path_join(dir, self).c_str())) << dir;
}

// A folder exists but is not regular; an empty path and a null pointer are neither.
TEST(File, ExistsCoversFoldersButIsRegularDoesNot) {
    TempDir dir;
    std::string file = dir.write("Default.ldr", "x");
    std::string missing = path_join(dir.str(), "missing.ldr");
    struct Case {
        std::string path;
        bool exists;
        bool regular;
    } cases[] = {
        {dir.str(), true, false},
        {file, true, true},
        {missing, false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_exists(c.path.c_str()), c.exists) << c.path;
        EXPECT_EQ(file_isRegular(c.path.c_str()), c.regular) << c.path;
    }
    EXPECT_FALSE(file_exists(nullptr));
    EXPECT_FALSE(file_isRegular(nullptr));
}

TEST(File, ReplaceOverwritesAnExistingFile) {
    TempDir dir;
    std::string from = dir.write("settings.tmp", "new");
    std::string to = dir.write("settings", "old");
    ASSERT_EQ(file_replace(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(testbytes_readText(to), "new");
    EXPECT_FALSE(file_exists(from.c_str()));

    // The first replacement moved the source away, so a second call has nothing to move, fails
    // with -1 and leaves the target as it was.
    EXPECT_EQ(file_replace(from.c_str(), to.c_str()), -1); // the source is gone now
    EXPECT_EQ(testbytes_readText(to), "new");
}

// The suffix matches without regard to case and must end the name ('.lngx' fails), and a folder
// named with it is skipped.
TEST(Dir, ListsOnlyFilesWithTheSuffix) {
    TempDir dir;
    dir.write("LangIt.lng", "a");
    dir.write("LangEn.LNG", "b");
    dir.write("readme.txt", "c");
    dir.write("LangDe.lngx", "d");
    std::filesystem::create_directory(dir.path / "Old.lng");

    std::vector<std::string> names;
    ASSERT_EQ(dir_list(dir.str(), ".lng", &names), 0);
    // Sorted so the check does not depend on the listing's order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LangEn.LNG", "LangIt.lng"}));
}

TEST(Dir, ListOfAnEmptyFolderIsEmptyAndAMissingOneFails) {
    TempDir dir;
    std::vector<std::string> names;
    EXPECT_EQ(dir_list(dir.str(), ".lng", &names), 0);
    EXPECT_TRUE(names.empty());
    // A missing folder fails with -1 and adds no names.
    EXPECT_EQ(dir_list(path_join(dir.str(), "missing"), ".lng", &names), -1);
    EXPECT_TRUE(names.empty());
}

TEST(Dir, SetsAndReportsTheCurrentFolder) {
    TempDir dir;
    // The current folder is process-wide, so it is restored at the end for the tests that follow.
    std::string before = dir_current();
    ASSERT_EQ(dir_setCurrent(dir.str()), 0);
    std::string now = dir_current();
    EXPECT_TRUE(std::filesystem::equivalent(now, dir.path)) << now;
    // Relative names now reach the new folder.
    dir.write("CodeGroups.dat", "1");
    EXPECT_TRUE(file_isRegular("CodeGroups.dat"));
    // A failed change leaves the current folder where it was.
    EXPECT_EQ(dir_setCurrent(path_join(dir.str(), "missing")), -1);
    EXPECT_EQ(dir_current(), now);
    ASSERT_EQ(dir_setCurrent(before), 0);
}

TEST(FolderLock, OneHolderAtATimeUntilReleased) {
    TempDir dir;
    FolderLock first, second;
    bool busy = true;
    ASSERT_EQ(folder_lock(dir.str(), &first, &busy), 0);
    EXPECT_FALSE(busy);
    // Holding the lock leaves a file named LockFileName in the folder.
    EXPECT_TRUE(file_exists(path_join(dir.str(), LockFileName).c_str()));
    // A second holder is refused, in this process as in another.
    EXPECT_EQ(folder_lock(dir.str(), &second, &busy), -1);
    EXPECT_TRUE(busy);
    folder_unlock(&first);
    EXPECT_EQ(folder_lock(dir.str(), &second, &busy), 0);
    {
        FolderLock scoped;
        EXPECT_EQ(folder_lock(dir.str(), &scoped, &busy), -1);
    }
    folder_unlock(&second);
    {
        FolderLock scoped;
        EXPECT_EQ(folder_lock(dir.str(), &scoped, &busy), 0);
    } // released by the holder's end
    EXPECT_EQ(folder_lock(dir.str(), &first, &busy), 0);
}

TEST(FolderLock, MissingFolderIsNotBusy) {
    TempDir dir;
    FolderLock lock;
    bool busy = true;
    // A missing folder fails with busy reported as false, so the caller can tell it apart from a
    // folder held by someone else.
    EXPECT_EQ(folder_lock(path_join(dir.str(), "absent"), &lock, &busy), -1);
    EXPECT_FALSE(busy);
}

#ifdef _WIN32
// The thread reports its own priority through a promise; -1000 on timeout matches neither expected
// value, so a thread that never runs fails the test.
int priorityOnThread(bool aboveNormal) {
    std::promise<int> seen;
    std::future<int> result = seen.get_future();
    EXPECT_EQ(thread_start([&seen] { seen.set_value(GetThreadPriority(GetCurrentThread())); },
                           aboveNormal),
              0);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return -1000;
    return result.get();
}

TEST(Thread, RunsAtTheAskedPriority) {
    EXPECT_EQ(priorityOnThread(true), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(priorityOnThread(false), THREAD_PRIORITY_NORMAL);
}
#endif

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A thread the system refuses (no room for its stack) is -1 to the caller, not an exception
// that ends the program. Tried in a child process whose address space is nearly used up.
TEST(Thread, RefusedThreadIsMinusOne) {
    // The child lowers its address-space limit to what it already uses plus 256 KiB, too little
    // for a thread stack, and reports by exit code: 0 refused, 2 started, 3 setup failed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first field of statm is the process size in pages; for example, 10000 pages of 4096
        // bytes give a limit of 40960000 + 262144 = 41222144 bytes.
        long pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            _exit(3);
        std::fclose(statm);
        rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 256 * 1024;
        struct rlimit limit {
            room, room
        };
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        int result = thread_start([] {}, false);
        // _exit keeps the child from running the parent's exit handlers or flushing its copies of
        // the stdio buffers.
        _exit(result == -1 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by a signal means thread_start brought the process down instead of returning -1.
    ASSERT_TRUE(WIFEXITED(status)) << "thread_start ended the process (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    // A system that finds room for the thread anyway skips the test rather than failing it.
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "the system started a thread within the limit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(Thread, RunsTheFunctionOnAnotherThread) {
    for (bool aboveNormal : {false, true}) {
        std::promise<std::thread::id> ran;
        std::future<std::thread::id> result = ran.get_future();
        // Run for both priorities; the id seen inside the thread must differ from the caller's.
        ASSERT_EQ(thread_start([&ran] { ran.set_value(std::this_thread::get_id()); }, aboveNormal),
                  0);
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(result.get() != std::this_thread::get_id());
    }
}

} // namespace
