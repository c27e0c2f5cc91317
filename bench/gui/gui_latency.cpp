// How the window answers while an update runs, and how long the update takes in it.
//   vantrel_gui_bench FLASH_FILE [SIM_DIRECTIVES]
// Starts Vantrel.exe in a fresh installation folder (see tests/gui/gui_driver.h), chooses
// the flash file in the open dialog, presses the start button and, until the job has
// re-enabled its controls, sends WM_NULL to the main window every 10 ms and times each
// answer. Prints the answer times' percentiles and the job's wall time, from the press to
// the controls coming back.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/gui/gui_driver.h"
#include "ui/resource_ids.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vantrel_gui_bench FLASH_FILE [SIM_DIRECTIVES]\n");
        return 2;
    }
    std::string directives = argc > 2 ? argv[2] : "usb-delay on;after-close stay";
    registryDelete("LastPanel");
    std::string folder = makeInstallFolder("bench");
    VantrelProcess app;
    if (!app.start(folder, directives) ||
        !waitUntil([&] { return app.statusText(0) == slotText(SlotPhoneAttached); }, 20000)) {
        std::fprintf(stderr, "the program did not come up with a phone attached\n");
        return 1;
    }
    app.click(app.control(IDC_MAIN_BROWSE));
    if (!app.chooseInFileDialog(argv[1], 20000)) {
        std::fprintf(stderr, "the open dialog could not be driven\n");
        return 1;
    }

    HWND start = app.control(IDC_MAIN_START);
    Clock::time_point pressed = Clock::now();
    app.click(start);
    if (!waitUntil([&] { return !IsWindowEnabled(start); }, 10000)) {
        std::fprintf(stderr, "the job did not start\n");
        return 1;
    }
    std::vector<double> answers;
    while (!IsWindowEnabled(start)) {
        Clock::time_point sent = Clock::now();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(app.main(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result))
            answers.push_back(5000);
        else
            answers.push_back(msSince(sent));
        Sleep(10);
    }
    double jobMs = msSince(pressed);
    bool cleanLog =
        app.text(app.control(IDC_MAIN_LOG)).find(slotText(SlotPhoneRestarted)) != std::string::npos;

    std::printf("answers %zu  p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", answers.size(),
                percentile(answers, 50), percentile(answers, 99), percentile(answers, 100));
    std::printf("job %.3f s  finished %s\n", jobMs / 1000.0, cleanLog ? "yes" : "no");
    return cleanLog ? 0 : 1;
}
