// The simulated phone swapped in for the system's libusb-0.1 under its own file name,
// driven by the environment, as the end-to-end tests and the demo use it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/sim/sim_support.h"

namespace {

struct ProbeRun {
    int status;
    std::string output;
};

// Runs the probe with the simulated library first on the search path.
ProbeRun probe(const std::string& environment, const std::string& arguments) {
    std::string command = "env LD_LIBRARY_PATH='" SIM_LIBRARY_DIR "' " + environment + " '" +
                          SIM_PROBE + "' " + arguments;
    ProbeRun run{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return run;
    }
    char line[256];
    while (fgets(line, sizeof line, p) != nullptr) {
        run.output += line;
    }
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SimLibrary, TakesTheRealLibrarysPlaceAndFollowsTheEnvironment) {
    ProbeRun run = probe("VANTREL_SIM_SET='firmware FW9;flex FX9'", "version");
    EXPECT_EQ(run.output, "FW9:FX9\n");
    EXPECT_EQ(run.status, 0);

    auto scenario = tempPath("vantrel-sim-scenario");
    std::ofstream(scenario) << "# no phone today\nattached no\n";
    run = probe("VANTREL_SIM_SCENARIO='" + scenario.string() + "'", "version");
    EXPECT_EQ(run.output, "absent\n");
    std::filesystem::remove(scenario);

    run = probe("VANTREL_SIM_SET='fail-claim always'", "version");
    EXPECT_EQ(run.output, "unclaimed\n");

    // A directive the phone does not understand is reported, and the rest still applies.
    run = probe("VANTREL_SIM_SET='flex FX1;fly away'", "version 2>&1");
    EXPECT_NE(run.output.find("directive not understood: fly away"), std::string::npos);
    EXPECT_NE(run.output.find(":FX1\n"), std::string::npos) << run.output;
}

TEST(SimLibrary, StateFileCarriesMemoryFromOneProcessToTheNext) {
    auto state = tempPath("vantrel-sim-state");
    auto wire = tempPath("vantrel-sim-wire");
    std::string env =
        "VANTREL_SIM_STATE='" + state.string() + "' VANTREL_SIM_LOG='" + wire.string() + "'";
    EXPECT_EQ(probe(env, "read 13F7FC00").output, std::string(32, 'F') + "\n");
    EXPECT_EQ(probe(env, "write 13F7FC00 A5").output, "written\n");
    EXPECT_EQ(probe(env, "read 13F7FC00").output,
              std::string("A5A5A5A5A5A5A5A5") + "A5A5A5A5A5A5A5A5\n");
    // A second state file is a second phone.
    auto other = tempPath("vantrel-sim-other");
    EXPECT_EQ(probe("VANTREL_SIM_STATE='" + other.string() + "'", "read 13F7FC00").output,
              std::string(32, 'F') + "\n");

    std::ifstream in(wire);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find(">> ADDR 17 \"13F7FC00CA\""), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("<< READ 1033 hex:04 00 A5 A5"), std::string::npos);
    for (const auto& path : {state, wire, other}) {
        std::filesystem::remove(path);
    }
}

} // namespace
