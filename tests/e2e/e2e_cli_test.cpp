// The command line's habits on the simulated phone: exit statuses, the phone list and
// choice, the visible wait, the progress on a terminal and in a pipe, the summary, the
// logs and the work folder.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli_texts.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

// Splits on '\n' only. A last line without a line end is still kept, and any '\r' stays in its
// line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fixture whose makeSuperfile builds a superfile of every offered group with the program's own
// build command. Each call rewrites root/flash.sbf.
class E2eCli : public E2eTest {
  protected:
    // A superfile of the loader and the eight groups at a 256th of their size.
    std::string makeSuperfile() {
        std::string buildDir = root + "/build";
        fs::create_directories(buildDir);
        // Starts with no group and selects each of the OfferedRowCount offered groups; later tests
        // count 9 images, the loader plus these.
        CodeGroupSelection all{};
        for (int row = 0; row < OfferedRowCount; ++row)
            selection_set(&all, OfferedGroups[row]);
        // The fixture writes the images at 1/256 of their size into buildDir and returns 0 on
        // success.
        EXPECT_EQ(fixture_writeImages(buildDir, 256, all), 0);
        std::string sbf = root + "/flash.sbf";
        std::string keep = workDir;
        // run works in workDir, so it points at buildDir for the build only and is restored
        // afterwards.
        workDir = buildDir;
        RunResult built = run({"build", sbf});
        workDir = keep;
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return sbf;
    }
};

TEST_F(E2eCli, ExitStatusTellsWhatHappened) {
    std::string sbf = makeSuperfile();
    std::string damaged = root + "/damaged.sbf";
    writeFile(damaged, pattern(5000, 1));
    // What the table pins down: 0 done, 1 stopped during the job (unplugged after 6 BINs), 2 a
    // command-line problem such as an extra argument or two phones with none chosen, 3 no usable
    // phone (none attached, or none can be claimed), 4 a file that is missing or not a superfile.
    struct Case {
        std::vector<std::string> args;
        std::string sim;
        int status;
    } cases[] = {
        {{"update", sbf}, "", 0},
        {{"--wait", "0", "update", sbf}, "attached no", 3},
        {{"--wait", "1", "backup", root + "/out.sbf"}, "attached no", 3},
        {{"--wait", "0", "update", sbf}, "fail-claim always", 3},
        {{"update", damaged}, "", 4},
        {{"update", root + "/absent.sbf"}, "", 4},
        {{"update", sbf}, "unplug-after 6 BIN", 1},
        {{"update", sbf, "extra"}, "", 2},
        {{"update", sbf}, "second-phone open", 2}, // two phones, none chosen
        {{"devices"}, "attached no", 3},
        {{"devices"}, "", 0},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        // The trace shows the arguments and the phone setting, so a failing row can be told apart.
        SCOPED_TRACE(shown + "/ " + c.sim);
        RunResult result = run(c.args, c.sim);
        EXPECT_EQ(result.exitCode, c.status) << result.out << result.err;
    }
}

// The status comes from how the job ended, not from the words it said: a language file
// whose every text is the same words changes none of them.
TEST_F(E2eCli, ExitStatusHoldsUnderALanguageFileOfOneRepeatedText) {
    std::string sbf = makeSuperfile();
    std::ifstream english(installDir + "/LangEn.lng");
    std::ofstream same(installDir + "/LangSame.lng");
    std::string line;
    // Copies LangEn.lng line by line, keeping blank and ';' lines and turning every other line
    // into one and the same entry. No printed text can then tell one outcome from another.
    while (std::getline(english, line))
        same << (line.empty() || line[0] == ';' ? line : "Same=\"the same words\"") << "\n";
    same.close();
    languageOption = "LangSame.lng";
    std::string damaged = root + "/damaged.sbf";
    std::vector<uint8_t> bytes = readFile(sbf);
    // Halving the file leaves a record that runs past the end.
    bytes.resize(bytes.size() / 2); // a record runs past the end
    writeFile(damaged, bytes);
    std::string plainFile = root + "/plain-file";
    // A one-byte plain file; a work folder beneath it can never be created.
    writeFile(plainFile, {0});
    // The work-folder rows expect 4 even with no phone attached and a 30 s wait, so the unusable
    // folder is reported as a file problem and not as no phone. --force does not make the cut file
    // writable, and a refused ERASE ends the job with 1.
    struct Case {
        std::vector<std::string> args;
        std::string sim;
        int status;
    } cases[] = {
        {{"--wait", "30", "--work-dir", plainFile + "/work", "update", sbf}, "attached no", 4},
        {{"--wait", "30", "--work-dir", plainFile + "/work", "backup", root + "/b.sbf"},
         "attached no",
         4},
        {{"update", root + "/absent.sbf"}, "", 4},
        {{"update", damaged}, "", 4},
        {{"--force", "update", damaged}, "", 4},
        {{"--wait", "0", "update", sbf}, "attached no", 3},
        {{"--wait", "1", "backup", root + "/out.sbf"}, "attached no", 3},
        {{"update", sbf}, "refuse 1 ERASE", 1},
        {{"update", sbf}, "", 0},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown + "/ " + c.sim);
        RunResult result = run(c.args, c.sim);
        EXPECT_EQ(result.exitCode, c.status) << result.out << result.err;
        // The file's words were the ones shown.
        if (c.status != 0) {
            EXPECT_NE(result.err.find("the same words"), std::string::npos) << result.err;
        }
    }
}

TEST_F(E2eCli, InterruptBeforeThePhoneIsTakenExits130) {
    std::string sbf = makeSuperfile();
    // --wait -1 waits with no limit and no phone is attached, so the run stays in its wait until
    // interrupted.
    startBackground({"--wait", "-1", "update", sbf}, "attached no");
    // Waits up to 10000 for the no-limit waiting text, so the interrupt arrives during the wait
    // and not before it.
    ASSERT_TRUE(waitOutput(text(SlotCliWaitingNoLimit), 10000));
    RunResult result = interruptBackground();
    // 130 is 128 plus SIGINT's number 2, the usual status for a run ended by Ctrl-C. No ADDR frame
    // means the phone was never addressed.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_EQ(sentCount("ADDR"), 0);
}

TEST_F(E2eCli, WaitEndsWithWhatWasSeen) {
    std::string sbf = makeSuperfile();
    struct Case {
        std::string sim;
        int lastSlot;
    } cases[] = {
        {"attached no", SlotUpdateNoPhone},
        {"fail-claim always", SlotCliSeenNotOpenable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sim);
        RunResult result = run({"--wait", "1", "update", sbf}, c.sim);
        EXPECT_EQ(result.exitCode, 3);
        // Piped, the wait is told in one line.
        std::string waiting = text(SlotCliWaiting);
        // The waiting text is cut at its %1 placeholder, so the count below matches the line
        // whatever number fills it in.
        waiting = waiting.substr(0, waiting.find("%1"));
        int told = 0;
        for (const std::string& line : lines(result.out))
            told += contains(line, waiting);
        EXPECT_EQ(told, 1) << result.out;
        // The last stderr line carries the case's closing text: either no phone seen, or a phone
        // seen that cannot be opened.
        std::vector<std::string> errors = lines(result.err);
        ASSERT_FALSE(errors.empty());
        EXPECT_TRUE(contains(errors.back(), text(c.lastSlot))) << result.err;
    }
    // On a terminal the line counts down in place and is erased before the last word.
    RunResult shown = runOnTerminal({"--wait", "2", "update", sbf}, "attached no", 80);
    EXPECT_EQ(shown.exitCode, 3);
    size_t line = shown.out.find("waiting up to 2 s for a phone in flash mode (22b8:1801)");
    ASSERT_NE(line, std::string::npos) << shown.out;
    EXPECT_TRUE(contains(shown.out, " s, Ctrl-C to stop")) << shown.out;
    // Erased with blanks drawn over it, then back to the line's start.
    std::smatch erase;
    std::string after = shown.out.substr(line);
    // A carriage return, blanks and another carriage return after the wait line is its erase, and
    // it must come before the final no-phone text.
    ASSERT_TRUE(std::regex_search(after, erase, std::regex("\r +\r"))) << shown.out;
    size_t erased = line + size_t(erase.position(0));
    size_t last = shown.out.find(text(SlotUpdateNoPhone));
    EXPECT_TRUE(last != std::string::npos && erased < last) << shown.out;
    // --wait 0 looks once and says nothing of a wait.
    RunResult once = run({"--wait", "0", "update", sbf}, "attached no");
    EXPECT_EQ(once.exitCode, 3);
    EXPECT_FALSE(contains(once.out, "(22b8:1801)")) << once.out;
}

TEST_F(E2eCli, DevicesListsZeroOneTwoAndClosedPhones) {
    struct Case {
        std::string sim;
        int status;
        std::vector<std::string> wanted; // lines that must be there
        bool hint;                       // the access-right hint and the udev rule
    } cases[] = {
        {"attached no", 3, {text(SlotCliNoPhoneFound)}, false},
        {"", 0, {"001:", text(SlotCliOpenable), "FW: R01.00.00_SIM / Flex: FLEX_SIM_01"}, false},
        {"second-phone open", 0, {"001:", "002:002"}, false},
        {"second-phone on", 0, {"002:002  " + std::string(text(SlotCliNotOpenable))}, true},
        // No listed phone can be opened: nothing to work with, as update says.
        {"fail-claim always", 3, {text(SlotCliNotOpenable)}, true},
    };
    // The hint fits this machine: with our rule installed, join plugdev or replug;
    // without it, the rule to create.
    bool ruleInstalled = false;
    // Looks for 70-vantrel.rules in any of four udev rule folders on the machine running the test,
    // so the expected hint fits that machine.
    for (const char* folder :
         {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"})
        ruleInstalled =
            ruleInstalled || std::filesystem::exists(std::string(folder) + "/70-vantrel.rules");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sim);
        RunResult result = run({"devices"}, c.sim);
        EXPECT_EQ(result.exitCode, c.status);
        for (const std::string& want : c.wanted)
            EXPECT_TRUE(contains(result.out, want)) << want << "\n" << result.out;
        // Each of the three texts appears only for cases marked hint, and then only in the branch
        // that matches ruleInstalled.
        EXPECT_EQ(contains(result.out, text(SlotCliAccessHint)), c.hint && !ruleInstalled)
            << result.out;
        EXPECT_EQ(contains(result.out, "ATTR{idProduct}==\"1801\""), c.hint && !ruleInstalled)
            << result.out;
        EXPECT_EQ(contains(result.out, "70-vantrel.rules is installed"), c.hint && ruleInstalled)
            << result.out;
    }
    // The JSON form of two phones, one openable and one not. The first phone's device number may
    // vary, and the closed phone lists no firmware or flex.
    RunResult json = run({"devices", "--json"}, "second-phone on");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(std::regex_search(
        json.out,
        std::regex(R"(\{"devices": \[\{"id": "001:\d{3}", "bus": 1, "device": \d+, )"
                   R"("openable": true, "firmware": "R01.00.00_SIM", "flex": )"
                   R"("FLEX_SIM_01"\}, \{"id": "002:002", "bus": 2, "device": 2, )"
                   R"("openable": false\}\], "installDir": ".*", "loaderFound": true\})")))
        << json.out;
}

TEST_F(E2eCli, DeviceOptionPicksThePhoneAndSeveralAreRefusedWithoutIt) {
    std::string sbf = makeSuperfile();
    // Two phones and no --device: status 2, the candidates listed, and nothing sent to either
    // phone.
    RunResult refused = run({"update", sbf}, "second-phone open");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(contains(refused.err, text(SlotCliSeveralPhones))) << refused.err;
    EXPECT_TRUE(contains(refused.err, "  002:002")) << refused.err;
    EXPECT_EQ(sentCount("ADDR"), 0);

    std::ifstream(logPath).close();
    // The log is removed so the checks below see only the run with --device.
    fs::remove(logPath);
    RunResult picked = run({"--device", "002:002", "update", sbf}, "second-phone open");
    EXPECT_EQ(picked.exitCode, 0) << picked.err;
    std::ifstream log(logPath);
    std::stringstream wire;
    wire << log.rdbuf();
    // The wire log writes bus and device with '/', where the option uses ':'. Only phone 002 on
    // bus 002 was opened.
    EXPECT_TRUE(contains(wire.str(), "open 002/002")) << wire.str();
    EXPECT_FALSE(contains(wire.str(), "open 001/")) << wire.str();
}

TEST_F(E2eCli, PipedProgressHasNoDuplicatesAndEveryImageEnds) {
    std::string sbf = makeSuperfile();
    // A block size of 1280 splits each image into several steps, so repeated or missing progress
    // lines have room to show.
    RunResult result = run({"--block-size", "1280", "update", sbf});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::set<std::string> seen;
    int ends = 0;
    for (const std::string& line : lines(result.out)) {
        // insert returns false for a line already in the set, so any repeat fails the test at that
        // line.
        EXPECT_TRUE(seen.insert(line).second) << "repeated: " << line;
        // Counts each image's final 100% line: the loader is shown as RAM loader 1/9 and the
        // others as writing … n/9.
        ends += std::regex_match(line, std::regex(R"(writing .* \d/9: 100%|RAM loader 1/9: 100%)"));
    }
    // Nine ends, one for every image; a missing or doubled end changes the count.
    EXPECT_EQ(ends, 9) << result.out;
    EXPECT_TRUE(contains(result.out, "writing CG2 (Flex) 3/9: 50%")) << result.out;
    // The summary is the last line.
    std::vector<std::string> out = lines(result.out);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(
        std::regex_match(out.back(), std::regex(R"(Update done: 9 images, [0-9.]+ [KM]B )"
                                                R"(written in \d+:\d\d \([0-9.]+ [KM]B/s\)\.)")))
        << out.back();
}

TEST_F(E2eCli, BackupSummaryNamesTheFileAndGroups) {
    std::string out = root + "/out.sbf";
    // Groups 8 and 18 only. The last line must give the amount read, the time as m:ss, the rate,
    // the target file and the groups.
    RunResult result = run({"backup", out, "--groups", "8,18"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> all = lines(result.out);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::regex_match(all.back(), std::regex(R"(Backup done: 258.0 KB read in \d+:\d\d )"
                                                        R"(\([0-9.]+ [KM]B/s\) into .*/out.sbf, )"
                                                        R"(code groups 8,18\.)")))
        << all.back();
}

TEST_F(E2eCli, BarFitsTheTerminalAndIsGoneAtTheEnd) {
    std::string sbf = makeSuperfile();
    // One narrow and one wide terminal, run the same way.
    for (int columns : {50, 120}) {
        SCOPED_TRACE(columns);
        RunResult result =
            runOnTerminal({"--block-size", "1280", "update", sbf}, "usb-delay on", columns);
        ASSERT_EQ(result.exitCode, 0) << result.out;
        // Every piece between two carriage returns or line ends is one screen line.
        std::string piece;
        int bars = 0;
        bool wide = false;
        // The appended line end makes sure the last piece is checked, and that out[i + 1] is in
        // range whenever c is '\r'.
        std::string out = result.out + "\n";
        for (size_t i = 0; i < out.size(); ++i) {
            char c = out[i];
            if (c != '\r' && c != '\n') {
                piece += c;
                continue;
            }
            // Lines drawn in place end where the next drawing returns to the line's start;
            // the others end with a line end ("\r\n" on a terminal) and may wrap. No escape
            // sequence anywhere.
            bool inPlace = c == '\r' && out[i + 1] != '\n';
            const std::string& shown = piece;
            EXPECT_FALSE(contains(shown, "\x1b")) << shown;
            // A line drawn in place may use at most columns - 1 characters, for example 49 on a
            // 50-column terminal, so it stays on one screen line.
            if (inPlace && static_cast<int>(shown.size()) > columns - 1) {
                wide = true;
                ADD_FAILURE() << "wider than the terminal: " << shown;
            }
            // A piece holding "] " counts as a drawn bar. More than 5 shows the bar was really
            // redrawn during the job.
            bars += contains(shown, "] ");
            piece.clear();
        }
        EXPECT_FALSE(wide);
        EXPECT_GT(bars, 5);
        if (columns == 120) {
            // Only the wide terminal leaves room for the full label in front of the bar.
            EXPECT_TRUE(contains(result.out, "writing CG2 (Flex) 3/9 [")) << result.out;
        }
        // After the job's last line nothing but the monitor's word and the summary: no bar.
        size_t end = result.out.find(text(SlotPhoneRestarted));
        ASSERT_NE(end, std::string::npos);
        std::string after = result.out.substr(end);
        EXPECT_FALSE(contains(after, "%")) << after;
        EXPECT_TRUE(contains(after, "Update done: 9 images")) << after;
        // Erased, not left behind: the last bar is followed by an erase of its line.
        size_t lastBar = result.out.rfind("] ");
        ASSERT_NE(lastBar, std::string::npos);
        EXPECT_TRUE(std::regex_search(result.out.substr(lastBar), std::regex("\r +\r")))
            << result.out.substr(lastBar);
    }
}

TEST_F(E2eCli, QuietVerboseAndLogFile) {
    std::string sbf = makeSuperfile();
    std::string logFile = root + "/run.log";
    // -q strips log lines and progress from stdout, while the file named by --log still gets the
    // whole run.
    RunResult quiet = run({"-q", "--log", logFile, "update", sbf});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_FALSE(contains(quiet.out, text(SlotEraseBegin))) << quiet.out; // no log lines
    EXPECT_FALSE(contains(quiet.out, "%")) << quiet.out;                  // no progress
    std::ifstream in(logFile);
    std::stringstream log;
    log << in.rdbuf();
    // The whole run: the command, the job's lines and the frames both ways.
    EXPECT_TRUE(contains(log.str(), "update " + sbf)) << log.str();
    EXPECT_TRUE(contains(log.str(), text(SlotEraseBegin)));
    EXPECT_TRUE(contains(log.str(), "writing CG2 (Flex) 3/9: 100%")) << log.str();
    // Frame lines in the log start with a number with three decimals, then the direction and the
    // command.
    EXPECT_TRUE(std::regex_search(log.str(), std::regex(R"(\d+\.\d{3} >> ERASE \d+)")));
    EXPECT_TRUE(std::regex_search(log.str(), std::regex(R"(\d+\.\d{3} << RESTART \d+)")));

    RunResult verbose = run({"-v", "update", sbf});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    // -v prints frames, BIN payloads as hex included, on stderr and never on stdout.
    EXPECT_TRUE(std::regex_search(verbose.err, std::regex(R"(>> RQVN 6)"))) << verbose.err;
    EXPECT_TRUE(std::regex_search(verbose.err, std::regex(R"(>> BIN \d+ hex:)")));
    EXPECT_FALSE(contains(verbose.out, ">> "));
}

// Every command's lines reach the log, and a second run is added behind the first.
TEST_F(E2eCli, LogHoldsEveryCommandsLinesAndAppends) {
    std::string sbf = makeSuperfile();
    std::string logFile = root + "/all.log";
    std::string shx = root + "/flash.shx";
    // Five commands all add to the same log file, each through its own --log option.
    std::vector<std::vector<std::string>> commands = {
        {"info", sbf}, {"verify", sbf}, {"convert", sbf, shx}, {"split", sbf}, {"devices"}};
    std::string printed;
    for (const std::vector<std::string>& args : commands) {
        std::vector<std::string> all = {"--log", logFile};
        all.insert(all.end(), args.begin(), args.end());
        RunResult result = run(all);
        EXPECT_EQ(result.exitCode, 0) << args[0] << result.err;
        printed += result.out + result.err;
    }
    std::ifstream in(logFile);
    std::stringstream log;
    log << in.rdbuf();
    // Every line printed on either stream, by any of the commands, must also be in the log.
    for (const std::string& line : lines(printed))
        EXPECT_TRUE(contains(log.str(), line)) << "not in the log: " << line;
    // Five runs, four of them behind an earlier one.
    EXPECT_EQ(
        std::regex_search(log.str(), std::regex(R"(----- \d{4}-\d\d-\d\d \d\d:\d\d:\d\d -----)")),
        true);
    int separators = 0;
    // Only lines that start with "----- " count as separators, so the same text inside another
    // line is not counted.
    for (const std::string& line : lines(log.str()))
        separators += line.rfind("----- ", 0) == 0;
    EXPECT_EQ(separators, 4) << log.str();
}

// A log named like the flash file or the backup is refused before it is opened.
TEST_F(E2eCli, LogThatIsTheCommandsOwnFileIsRefused) {
    std::string sbf = makeSuperfile();
    std::vector<uint8_t> before = readFile(sbf);
    // --log naming the flash file itself is a usage error (2). The file stays byte for byte as it
    // was, and nothing goes to the phone.
    RunResult update = run({"update", sbf, "--log", sbf});
    EXPECT_EQ(update.exitCode, 2) << update.err;
    EXPECT_TRUE(contains(update.err, text(SlotCliErrLogIsJobFile))) << update.err;
    EXPECT_EQ(readFile(sbf), before);
    EXPECT_EQ(sentCount("ADDR"), 0);
    // Named another way, and a backup target that does not exist yet.
    EXPECT_EQ(run({"info", sbf, "--log", root + "/./flash.sbf"}).exitCode, 2);
    // The backup target is caught even before it exists, and it is not created.
    EXPECT_EQ(run({"backup", root + "/new.sbf", "--log", root + "/new.sbf"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(root + "/new.sbf"));
}

// Both jobs say they are done on standard output.
TEST_F(E2eCli, CompletionOfBothJobsOnStandardOutput) {
    std::string sbf = makeSuperfile();
    RunResult update = run({"update", sbf});
    ASSERT_EQ(update.exitCode, 0) << update.err;
    RunResult backup = run({"backup", root + "/b.sbf", "--groups", "18"});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_TRUE(contains(update.out, text(SlotPhoneRestarted))) << update.out;
    EXPECT_TRUE(contains(backup.out, text(SlotBackupDone))) << backup.out;
    // Neither job writes anything on stderr when it succeeds.
    EXPECT_TRUE(update.err.empty()) << update.err;
    EXPECT_TRUE(backup.err.empty()) << backup.err;
}

// The Italian file's words wherever it has them: convert speaks Italian too.
TEST_F(E2eCli, ItalianConvertSpeaksItalian) {
    std::string sbf = makeSuperfile();
    fs::copy_file(std::string(VANTREL_LANG_DIR) + "/LangIt.lng", installDir + "/LangIt.lng");
    // Chosen here by a short name, "it", where other tests give the file name.
    languageOption = "it";
    RunResult result = run({"convert", sbf, root + "/flash.shx"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, " scritto da ")) << result.out;
}

TEST_F(E2eCli, PrivateWorkFolderIsRemoved) {
    std::string sbf = makeSuperfile();
    std::string tmp = root + "/tmp";
    fs::create_directories(tmp);
    extraEnvironment = {"TMPDIR=" + tmp};
    // commonOptions is off, so the install folder and the language are given by hand below, and
    // TMPDIR points at an empty folder.
    commonOptions = false;
    RunResult result =
        run({"--install-dir", installDir, "--language", "LangEn.lng", "update", sbf});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // After a successful update tmp is empty again and the install folder has no CodeGroups.dat,
    // so the work happened elsewhere and was cleaned up.
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_FALSE(fs::exists(installDir + "/CodeGroups.dat"));
    RunResult refused = run(
        {"--install-dir", installDir, "--language", "LangEn.lng", "update", root + "/absent.sbf"});
    EXPECT_EQ(refused.exitCode, 4);
    // A refused file leaves nothing behind in tmp either.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(E2eCli, MonitorOnceStampsTheState) {
    // --once reports the state one time with an hh:mm:ss stamp; it exits 0 with a phone and 3
    // without one.
    RunResult attached = run({"monitor", "--once"});
    EXPECT_EQ(attached.exitCode, 0);
    EXPECT_TRUE(
        std::regex_search(attached.out, std::regex(R"(^\d\d:\d\d:\d\d Phone in flash mode)")))
        << attached.out;
    EXPECT_TRUE(contains(attached.out, "FW: R01.00.00_SIM / Flex: FLEX_SIM_01")) << attached.out;
    RunResult none = run({"monitor", "--once"}, "attached no");
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_TRUE(std::regex_search(
        none.out, std::regex(std::string(R"(^\d\d:\d\d:\d\d )") + text(SlotNoPhone))))
        << none.out;
}

TEST_F(E2eCli, InstallFolderFromTheDataFoldersAndWhereItLooked) {
    commonOptions = false;
    std::string data = root + "/data";
    fs::create_directories(data + "/vantrel");
    // The data and home folders lie inside root, so the loader search sees only folders this test
    // controls.
    extraEnvironment = {"XDG_DATA_HOME=" + data, "HOME=" + root};
    // No Default.ldr anywhere: backup refuses and names the folders it searched.
    RunResult missing = run({"--language", "en", "backup", root + "/out.sbf"});
    EXPECT_EQ(missing.exitCode, 4);
    // The refusal lists the folders it searched, data/vantrel among them, and nothing goes to the
    // phone.
    EXPECT_TRUE(contains(missing.err, text(SlotCliLoaderLookedIn))) << missing.err;
    EXPECT_TRUE(contains(missing.err, data + "/vantrel")) << missing.err;
    EXPECT_EQ(sentCount("ADDR"), 0);
    // The user's own Default.ldr serves the read-out.
    fs::copy_file(installDir + "/Default.ldr", data + "/vantrel/Default.ldr");
    // Once Default.ldr sits in the user's data folder, a backup of group 18 succeeds.
    RunResult found = run({"--language", "en", "backup", root + "/out.sbf", "--groups", "18"});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_TRUE(fs::exists(root + "/out.sbf"));
}

TEST_F(E2eCli, FilesThatMustNotBeDestroyed) {
    std::string sbf = makeSuperfile();
    std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    std::string shx = root + "/mine.shx", built = root + "/mine.sbf", backup = root + "/out.shx";
    // convert and build refuse an existing output with status 4 and leave it as it was. The backup
    // to out.shx is refused with 2 whether or not the file exists, and no fresh file appears.
    struct Case {
        std::vector<std::string> args;
        std::string file; // exists before (with mine) unless fresh
        bool fresh;
        int exitCode;
        int says;
    } cases[] = {
        {{"convert", sbf, shx}, shx, false, 4, SlotOutputExists},
        {{"build", built}, built, false, 4, SlotOutputExists},
        {{"backup", backup}, backup, true, 2, SlotCliErrBackupTarget},
        {{"backup", backup}, backup, false, 2, SlotCliErrBackupTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.file + (c.fresh ? " fresh" : ""));
        fs::remove(c.file);
        if (!c.fresh)
            writeFile(c.file, mine);
        fs::remove(logPath);
        RunResult result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(contains(result.err, text(c.says))) << result.err;
        if (c.fresh)
            EXPECT_FALSE(fs::exists(c.file));
        else
            EXPECT_EQ(readFile(c.file), mine);
        // None of these runs reads from or addresses the phone.
        EXPECT_EQ(sentCount("READ") + sentCount("ADDR"), 0);
    }
    // Asked for, the output is replaced.
    writeFile(shx, mine);
    RunResult forced = run({"--force", "convert", sbf, shx});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // With --force, convert replaces the 4-byte file with a real .shx, so it grows.
    EXPECT_GT(readFile(shx).size(), mine.size());
}

TEST_F(E2eCli, WorkFolderIsMadeOnlyByCommandsThatWorkInIt) {
    std::string sbf = makeSuperfile();
    // This folder must never appear: none of the commands below works in the work folder, not even
    // help, a usage error or update without a file.
    workDir = root + "/never-made";
    const std::vector<std::vector<std::string>> commands = {
        {"verify", sbf}, {"info", sbf},      {"convert", sbf, root + "/x.shx"}, {"--help"},
        {"update"},      {"help", "update"}, {"update", "--bogus", sbf}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
        // The status is not checked here; only whether the folder was created.
        run(command);
        EXPECT_FALSE(fs::exists(workDir));
    }
    // split does work in the folder and leaves CodeGroups.dat there.
    RunResult split = run({"split", sbf});
    EXPECT_EQ(split.exitCode, 0) << split.err;
    EXPECT_TRUE(fs::exists(workDir + "/CodeGroups.dat"));
}

TEST_F(E2eCli, FailedUpdateKeepsThePrivateFolderItPointsTo) {
    std::string sbf = makeSuperfile();
    std::string tmp = root + "/tmp";
    fs::create_directories(tmp);
    extraEnvironment = {"TMPDIR=" + tmp};
    commonOptions = false;
    RunResult failed = run({"--install-dir", installDir, "--language", "LangEn.lng", "update", sbf},
                           "unplug-after 6 BIN");
    EXPECT_EQ(failed.exitCode, 1) << failed.err;
    std::smatch kept;
    // The path is captured from the text after SlotCliWorkKept, up to the next blank.
    ASSERT_TRUE(std::regex_search(failed.err, kept,
                                  std::regex(std::string(text(SlotCliWorkKept)) + " (\\S+)")))
        << failed.err;
    // The kept folder holds CodeGroups.dat. It is removed so tmp can be checked for emptiness
    // after the backup below.
    EXPECT_TRUE(fs::exists(kept[1].str() + "/CodeGroups.dat")) << kept[1].str();
    fs::remove_all(kept[1].str());
    // A backup that stopped before reading anything has nothing to point to.
    RunResult backup =
        run({"--install-dir", installDir, "--language", "LangEn.lng", "backup", root + "/b.sbf"},
            "refuse 1 JUMP");
    // The backup still exits 1, but without SlotCliWorkKept, and tmp ends up empty.
    EXPECT_EQ(backup.exitCode, 1) << backup.err;
    EXPECT_FALSE(contains(backup.err, text(SlotCliWorkKept))) << backup.err;
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(E2eCli, MonitorEndsWhenNobodyReadsItsOutput) {
    // stdout is a pipe whose reader is already gone; monitor must still end on its own with status
    // 0.
    RunResult result = runIntoClosedPipe({"monitor"}, "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(E2eCli, ChosenDeviceThatIsNotThereIsNamedWithThePhoneToChooseNow) {
    std::string sbf = makeSuperfile();
    RunResult listed = run({"devices"});
    std::smatch where;
    // Reads phone 1's current device number from the list. now and next format it and the number
    // after it with three digits, so 5 gives 001:005 and 001:006.
    ASSERT_TRUE(std::regex_search(listed.out, where, std::regex(R"(001:(\d{3}))"))) << listed.out;
    int number = std::stoi(where[1].str());
    char now[16], next[16];
    std::snprintf(now, sizeof now, "001:%03d", number);
    std::snprintf(next, sizeof next, "001:%03d", number + 1);
    // 001:099 is not attached: status 3, and the message names the chosen id and the id to use
    // now.
    RunResult result = run({"--device", "001:099", "--wait", "1", "update", sbf});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_TRUE(contains(result.err, std::string(text(SlotCliDeviceAbsent)) + " 001:099."))
        << result.err;
    EXPECT_TRUE(contains(result.err, std::string(text(SlotPinNow)) + " " + now)) << result.err;
    EXPECT_EQ(sentCount("ADDR"), 0);
    // Replugged, the chosen phone comes back under the next number: the monitor says so.
    startBackground({"--device", now, "monitor"}, "unplug-at 1500;plug-at 1700");
    EXPECT_TRUE(waitOutput(std::string(text(SlotDeviceLeft)) + " " + next, 10000));
    RunResult monitor = interruptBackground();
    EXPECT_EQ(monitor.exitCode, 0) << monitor.err;
}

TEST_F(E2eCli, PipedReadBackLinesComeInOrder) {
    std::string sbf = makeSuperfile();
    RunResult result = run({"update", sbf});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> out = lines(result.out);
    // Matches each read-back step line and captures the label of the group being checked.
    std::regex checking(std::string(text(SlotCliStepVerify)) + R"( (.+) \d+/\d+(: \d+%)?)");
    std::string verified = std::string(text(SlotVerified)) + " ";
    int checked = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(out[i], m, checking))
            continue;
        ++checked;
        // Its group's "verified" line has not come yet.
        for (size_t k = 0; k < i; ++k)
            EXPECT_NE(out[k], verified + m[1].str()) << out[i];
    }
    // At least one checking line must exist, or the order check above would pass without testing
    // anything.
    EXPECT_GT(checked, 0) << result.out;
}

} // namespace
