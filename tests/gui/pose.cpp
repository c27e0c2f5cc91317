// Brings the window program into one of the states that the screenshots show, says so by
// creating a marker file, and waits for a second marker before it lets the program go.
//   vantrel_gui_pose STATE READY_FILE DONE_FILE
// STATE: update (a finished update with its log), backup (a read-out in progress),
// options, about.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "superfile/catalogue.h"
#include "tests/gui/gui_driver.h"
#include "ui/resource_ids.h"

namespace {

bool pose(VantrelProcess& app, const std::string& state, const std::string& folder) {
    if (state == "update") {
        registryDelete("LastPanel");
        if (!app.start(folder, "after-close stay"))
            return false;
        const CodeGroup& group = CodeGroupCatalogue[17];
        std::string flashFile = folder + "\\firmware.sbf";
        writeFile(flashFile, makeSuperfile(group.start, group.size, 3));
        waitUntil([&] { return app.statusText(1).find("FW:") == 0; }, 10000);
        app.click(app.control(IDC_MAIN_BROWSE));
        if (!app.chooseInFileDialog(flashFile, 10000))
            return false;
        app.click(app.control(IDC_MAIN_START));
        waitUntil([&] { return !IsWindowEnabled(app.control(IDC_MAIN_START)); }, 5000);
        return waitUntil([&] { return IsWindowEnabled(app.control(IDC_MAIN_START)) != 0; },
                         60000) &&
               waitUntil([&] { return app.statusText(1).find("FW:") == 0; }, 10000);
    }
    if (state == "backup") {
        registrySet("LastPanel", "1");
        if (!app.start(folder, "usb-delay on"))
            return false;
        waitUntil([&] { return app.statusText(1).find("FW:") == 0; }, 10000);
        app.setGroupTicked(3, false);
        app.setGroupTicked(5, false);
        app.click(app.control(IDC_MAIN_BROWSE));
        if (!app.chooseInFileDialog(folder + "\\backup.sbf", 10000))
            return false;
        app.click(app.control(IDC_MAIN_START));
        // Part of the way through the firmware group.
        return waitUntil(
            [&] {
                int percent = std::atoi(app.groupCell(0, 3).c_str());
                return percent >= 2;
            },
            120000);
    }
    if (state == "options" || state == "about") {
        registryDelete("LastPanel");
        if (!app.start(folder, ""))
            return false;
        waitUntil([&] { return app.statusText(1).find("FW:") == 0; }, 10000);
        bool options = state == "options";
        app.click(app.control(options ? IDC_MAIN_OPTIONS : IDC_MAIN_ABOUT));
        return app.waitForDialog(options ? "Opzioni" : "About", 10000) != nullptr;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vantrel_gui_pose STATE READY_FILE DONE_FILE\n");
        return 2;
    }
    std::string state = argv[1];
    // One folder with a plain name, so the pictures show no test folder names.
    std::string folder = makeInstallFolder("Vantrel", false);
    VantrelProcess app;
    bool ready = pose(app, state, folder);
    Sleep(500); // let the last paints land
    // The ready file holds the window's place on the screen, as ImageMagick crops.
    RECT frame{};
    GetWindowRect(app.main(), &frame);
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld", frame.right - frame.left,
                  frame.bottom - frame.top, frame.left, frame.top);
    std::string text = geometry;
    writeFile(argv[2], std::vector<uint8_t>(text.begin(), text.end()));
    if (!ready)
        std::fprintf(stderr, "pose %s: the program did not reach the state\n", state.c_str());
    waitUntil([&] { return fileExists(argv[3]); }, 60000);
    if (app.running())
        TerminateProcess(app.processHandle(), 0);
    return ready ? 0 : 1;
}
