/*
 * Gives each test a private temporary root holding install and work folders, the simulator state
 * file and the wire log. The program is spawned with a cleaned environment that points the
 * simulator library at those files. Its output is captured in files, in a pipe, or on a
 * pseudo-terminal. Between runs the test process opens the same state file through the sim library
 * to seed or read phone memory. sim_reset comes first in every such step so that only one side
 * holds the file. A background run keeps its pid until interruptBackground reaps it, and TearDown
 * does this for any run left going.
 */
#include "tests/e2e/e2e_support.h"
#include "tests/support/test_bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/sim.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// outFd >= 0 becomes the program's standard output instead of outPath.
int spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& outPath, const std::string& errPath, int outFd = -1) {
    std::vector<char*> argv, envp;
    // Static, so the string behind argv[0] outlives every spawn, and data() yields the non-const
    // char* that argv needs.
    static std::string program = VANTREL_PROGRAM;
    argv.push_back(program.data());
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so the program can never block reading the test's own terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        // In the child the given descriptor becomes stdout and its original number is then closed.
        // The parent still holds its own copy, which the caller must close.
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_addclose(&actions, outFd);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    // Standard error always goes to a file that is truncated on each run, so it holds only this
    // run's messages.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value. Any failure becomes -1, which callers
    // test with pid > 0.
    return rc == 0 ? pid : -1;
}

// Waits for the child up to the time-out, killing it when it overstays.
int reap(int pid, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so the loop polls every 5 ms until it ends or
    // the deadline passes.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // On time-out the child is killed and then waited for, so no zombie is left. The
            // result is -1, the same as an abnormal end.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only a normal exit yields its status (0 to 255). Death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

void E2eTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The pid and test name keep concurrent test processes and tests apart, e.g.
    // vantrel-e2e-1234-E2eUpdate-BlockSizeSetsTheNumberOfBlocks.
    std::string name = "vantrel-e2e-" + std::to_string(getpid()) + "-" + info->test_suite_name() +
                       "-" + info->name();
    // Parameterized test names contain '/', which would otherwise turn the name into nested
    // folders.
    for (char& c : name)
        if (c == '/')
            c = '-';
    root = (fs::temp_directory_path() / name).string();
    // Clears leftovers of an earlier run with the same name, since TearDown keeps the root of a
    // failed test.
    fs::remove_all(root);
    installDir = root + "/install";
    workDir = root + "/work";
    fs::create_directories(installDir);
    fs::create_directories(workDir);
    statePath = root + "/phone.state";
    logPath = root + "/wire.log";
    // The English language file is copied into the install folder and also loaded here. Tests can
    // then compare output against the same words the program prints.
    fs::copy_file(std::string(VANTREL_LANG_DIR) + "/LangEn.lng", installDir + "/LangEn.lng");
    ASSERT_EQ(lang_loadInto(&texts, (installDir + "/LangEn.lng").c_str()), 0);
    // The loader is a 102400-byte pattern (seed 99), saved as Default.ldr where the program looks
    // in its install folder.
    loader = pattern(102400, 99);
    writeFile(installDir + "/Default.ldr", loader);
}

void E2eTest::TearDown() {
    // A background program left running, for example after a failed ASSERT, is interrupted and
    // reaped so it does not outlive the test.
    if (backgroundPid > 0)
        interruptBackground();
    // Releases any state file the test process still holds.
    sim_reset();
    // The root of a failed test is kept so its state file, wire log and outputs can be inspected.
    if (!HasFailure())
        fs::remove_all(root);
}

std::vector<std::string> E2eTest::environment(const std::string& simSet) const {
    std::vector<std::string> env;
    // Copies the caller's environment but drops every VANTREL_ variable and LD_LIBRARY_PATH (8 and
    // 16 are the lengths of those prefixes). This stops outside settings from reaching a run
    // before the fixture adds its own values.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "VANTREL_", 8) == 0 || std::strncmp(*e, "LD_LIBRARY_PATH=", 16) == 0)
            continue;
        env.emplace_back(*e);
    }
    // The simulator directory on the library path makes the program load the simulated phone
    // library.
    env.push_back(std::string("LD_LIBRARY_PATH=") + VANTREL_SIM_DIR);
    env.push_back("VANTREL_SETTINGS=" + root + "/settings");
    env.push_back("VANTREL_SIM_STATE=" + statePath);
    env.push_back("VANTREL_SIM_LOG=" + logPath);
    // Without directives the variable is left out entirely rather than set empty.
    if (!simSet.empty())
        env.push_back("VANTREL_SIM_SET=" + simSet);
    // A test's own entries come after the fixture's.
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    return env;
}

static std::vector<std::string> withCommonOptions(const std::string& installDir,
                                                  const std::string& workDir,
                                                  const std::string& language,
                                                  const std::vector<std::string>& args,
                                                  bool common = true) {
    // A test that clears commonOptions gets its arguments passed through unchanged.
    if (!common)
        return args;
    // The options come first, e.g. {"update", f} becomes {"--install-dir", I, "--work-dir", W,
    // "--language", L, "update", f}. The language pair is left out when the language is empty.
    std::vector<std::string> all = {"--install-dir", installDir, "--work-dir", workDir};
    if (!language.empty()) {
        all.push_back("--language");
        all.push_back(language);
    }
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

RunResult E2eTest::run(const std::vector<std::string>& args, const std::string& simSet,
                       int timeoutSeconds) {
    sim_reset(); // let go of the state file while the program owns it
    std::string outPath = root + "/stdout", errPath = root + "/stderr";
    RunResult result;
    int pid =
        spawnProgram(withCommonOptions(installDir, workDir, languageOption, args, commonOptions),
                     environment(simSet), outPath, errPath);
    // EXPECT rather than ASSERT because this function returns a value. On a failed spawn the
    // caller gets exitCode -1 and empty output.
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return result;
    // The time-out is given in seconds and reap takes milliseconds, so 300 becomes 300000.
    result.exitCode = reap(pid, timeoutSeconds * 1000);
    result.out = testbytes_readText(outPath);
    result.err = testbytes_readText(errPath);
    return result;
}

RunResult E2eTest::runIntoClosedPipe(const std::vector<std::string>& args,
                                     const std::string& simSet) {
    sim_reset();
    RunResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    // With the read end closed before the spawn, every write the program makes to stdout fails
    // with a broken pipe, starting with the first.
    close(pipeEnds[0]); // the reader is gone before the first line
    std::string errPath = root + "/stderr";
    int pid =
        spawnProgram(withCommonOptions(installDir, workDir, languageOption, args, commonOptions),
                     environment(simSet), "", errPath, pipeEnds[1]);
    // Closes the parent's copy of the write end after the spawn. Only the child then holds it, so
    // no reader ever exists.
    close(pipeEnds[1]);
    EXPECT_GT(pid, 0);
    if (pid <= 0)
        return result;
    // Allows the same 300 seconds as run's default.
    result.exitCode = reap(pid, 300 * 1000);
    result.err = slurp(errPath);
    return result;
}

void E2eTest::startBackground(const std::vector<std::string>& args, const std::string& simSet) {
    sim_reset();
    backgroundOut = root + "/bg-stdout";
    backgroundErr = root + "/bg-stderr";
    backgroundPid =
        spawnProgram(withCommonOptions(installDir, workDir, languageOption, args, commonOptions),
                     environment(simSet), backgroundOut, backgroundErr);
    // A failed ASSERT returns from this void function early with backgroundPid at -1.
    // interruptBackground then returns an empty result.
    ASSERT_GT(backgroundPid, 0);
}

// Reads the whole stdout file again every 20 ms until the text appears or the deadline passes.
bool E2eTest::waitOutput(const std::string& wanted, int timeoutMs, const std::string& after) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out = testbytes_readText(backgroundOut);
        // With after given, the search starts just past the end of its first appearance. Until
        // after itself appears, from is npos and the wait goes on. With after empty, from is 0 and
        // the whole output is searched.
        size_t from = after.empty() ? 0 : out.find(after);
        if (from != std::string::npos && out.find(wanted, from + after.size()) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

RunResult E2eTest::interruptBackground(int signalNumber, int timeoutMs) {
    RunResult result;
    if (backgroundPid <= 0)
        return result;
    // The pid is reset only after reaping, so TearDown never signals a process that has already
    // been reaped.
    kill(backgroundPid, signalNumber);
    result.exitCode = reap(backgroundPid, timeoutMs);
    backgroundPid = -1;
    result.out = testbytes_readText(backgroundOut);
    result.err = testbytes_readText(backgroundErr);
    return result;
}

std::vector<uint8_t> E2eTest::phoneMemory(uint32_t address, size_t length) {
    // Opens the state file only between runs. It resets before and after, so the next spawned
    // program finds the file free.
    sim_reset();
    EXPECT_EQ(sim_useStateFile(statePath), 0);
    std::vector<uint8_t> bytes = sim_memory(address, length);
    sim_reset();
    return bytes;
}

void E2eTest::seedPhone(uint32_t address, const std::vector<uint8_t>& bytes) {
    sim_reset();
    // Same open-write-release order as phoneMemory. A failed ASSERT returns before the second
    // reset.
    ASSERT_EQ(sim_useStateFile(statePath), 0);
    ASSERT_EQ(sim_setMemory(address, bytes), 0);
    sim_reset();
}

// Each log line holds a time, a direction, a name, an optional length and the rest as argument.
// Lines without the first three fields are skipped.
std::vector<WireFrame> E2eTest::wire() {
    std::vector<WireFrame> frames;
    std::istringstream lines(testbytes_readText(logPath));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double time = 0;
        size_t length = 0;
        WireFrame frame;
        if (!(fields >> time >> frame.direction >> frame.name))
            continue;
        // The length is read past and dropped. Whatever remains of the line, leading space
        // included, becomes the argument.
        fields >> length;
        std::getline(fields, frame.argument);
        // A quoted argument such as ` "OK"` (index 0 is the space) becomes OK: substr from index 2
        // up to the last quote, i.e. substr(2, 4 - 2).
        if (frame.argument.size() >= 3 && frame.argument[1] == '"')
            frame.argument = frame.argument.substr(2, frame.argument.rfind('"') - 2);
        frames.push_back(frame);
    }
    return frames;
}

int E2eTest::sentCount(const std::string& name) {
    int n = 0;
    for (const WireFrame& frame : wire())
        n += frame.direction == ">>" && frame.name == name;
    return n;
}

std::vector<uint8_t> E2eTest::pattern(size_t length, uint32_t seed) {
    return testbytes_pattern(length, seed);
}

void E2eTest::writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(testbytes_write(path, bytes), 0) << path;
}

std::vector<uint8_t> E2eTest::readFile(const std::string& path) {
    return testbytes_read(path);
}

// Has objcopy turn a raw binary into S3 records with addresses shifted to the given start. For
// example, 0x08000000 is passed as "--change-addresses 0x08000000". The records are written next
// to the binary with a .srec suffix.
std::string e2e_srecords(const std::string& binaryPath, uint32_t address) {
    std::string out = binaryPath + ".srec";
    char change[32];
    std::snprintf(change, sizeof change, "0x%08X", address);
    std::vector<std::string> args = {
        VANTREL_OBJCOPY,      "-I",   "binary",   "-O", "srec", "--srec-forceS3",
        "--change-addresses", change, binaryPath, out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Unlike program runs, objcopy inherits the test's environment unchanged.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return "";
    int status = 0;
    waitpid(pid, &status, 0);
    // Returns an empty string if the spawn fails or objcopy exits non-zero, so callers can test
    // with empty().
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? testbytes_readText(out) : "";
}

RunResult E2eTest::runOnTerminal(const std::vector<std::string>& args, const std::string& simSet,
                                 int columns, int timeoutSeconds) {
    sim_reset();
    RunResult result;
    std::vector<std::string> all =
        withCommonOptions(installDir, workDir, languageOption, args, commonOptions);
    std::vector<std::string> env = environment(simSet);
    std::vector<char*> argv, envp;
    static std::string program = VANTREL_PROGRAM;
    argv.push_back(program.data());
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The program sees a terminal 24 rows high and as many columns as the test asks for.
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    // forkpty makes the child's standard streams the terminal's slave side. The child runs the
    // program, and 127 is its exit code when execve fails.
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    EXPECT_GT(pid, 0);
    if (pid < 0)
        return result;
    // Read until the terminal closes (EIO once the program and its threads are gone).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        struct pollfd ready {
            master, POLLIN, 0
        };
        // The deadline is checked on every pass. After a kill the loop stops, and reap below
        // collects the killed child.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        // Polls at 100 ms intervals, so a silent program still lets the deadline be checked.
        // Time-outs and errors just loop.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.out.append(buffer, size_t(n));
    }
    close(master);
    // The master is closed before reaping. The 10 seconds cover a program that is still exiting
    // after its terminal was closed.
    result.exitCode = reap(pid, 10000);
    return result;
}
