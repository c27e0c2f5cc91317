// vantrel-gadget: the simulated phone on a USB device controller, and a look into its memory.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/gadget/gadget.h"
#include "sim/sim.h"

namespace {

// Exit status 2 marks wrong arguments, unlike status 1 for failed work.
int usage() {
    fputs(
        "usage: vantrel-gadget [GADGETFS-DIR]   play the phone (default /dev/gadget);\n"
        "         VANTREL_SIM_STATE, VANTREL_SIM_LOG, VANTREL_SIM_SCENARIO, VANTREL_SIM_SET\n"
        "         as for the simulated USB library\n"
        "       vantrel-gadget dump STATE ADDRESS LENGTH OUT   memory as the state file holds it\n",
        stderr);
    return 2;
}

int dump(const char* state, const char* address, const char* length, const char* out) {
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex or leading-0 octal. Any trailing character rejects the
    // argument and shows the usage.
    unsigned long from = strtoul(address, &end, 0);
    if (*end != '\0')
        return usage();
    unsigned long count = strtoul(length, &end, 0);
    if (*end != '\0')
        return usage();
    if (sim_useStateFile(state) != 0) {
        fprintf(stderr, "vantrel-gadget: cannot use the state file %s\n", state);
        return 1;
    }
    // The address is cut to 32 bits before it is read from the state.
    std::vector<uint8_t> bytes = sim_memory(uint32_t(from), size_t(count));
    FILE* f = fopen(out, "wb");
    if (f == nullptr) {
        fprintf(stderr, "vantrel-gadget: cannot write %s\n", out);
        return 1;
    }
    bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The output counts as failed if the write was short or if closing the file fails.
    if (fclose(f) != 0 || !written) {
        fprintf(stderr, "vantrel-gadget: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string first = argc > 1 ? argv[1] : "";
    if (first == "dump")
        return argc == 6 ? dump(argv[2], argv[3], argv[4], argv[5]) : usage();
    if (argc > 2 || first == "--help" || first == "-h")
        return usage();
    // Any other call takes at most the gadgetfs directory, which defaults to /dev/gadget. Every
    // non-zero result from gadget_run becomes exit status 1.
    return gadget_run(argc > 1 ? first : "/dev/gadget") == 0 ? 0 : 1;
}
