// Directives of a scenario: one line each, '#' starts a comment.
#include <cstdlib>
#include <sstream>

#include "sim/sim_internal.h"

namespace {

// Accepts a plain decimal from 0 to 1000000000 and nothing else. The empty case is refused first
// because strtol would otherwise read "" as 0, with end already at the terminator.
bool parseCount(const std::string& word, int* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    long v = strtol(word.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 1000000000L) {
        return false;
    }
    *value = int(v);
    return true;
}

// Any other word is refused, and value is left untouched.
bool parseSwitch(const std::string& word, bool* value) {
    if (word == "on" || word == "yes") {
        *value = true;
        return true;
    }
    if (word == "off" || word == "no") {
        *value = false;
        return true;
    }
    return false;
}

// Returns the rest of the line with leading white space skipped and trailing spaces, tabs and a CR
// from a CRLF file removed. Values may therefore contain inner spaces.
std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// "N [NAME]" of a fault, N counted from 1.
int addFault(SimState& s, SimFault fault, std::istringstream& in) {
    // A third word makes the directive invalid. The name may be missing, which leaves it empty.
    std::string count, name, extra;
    in >> count >> name >> extra;
    int n = 0;
    if (!parseCount(count, &n) || n < 1 || !extra.empty()) {
        return -1;
    }
    // These faults always carry the value 0, and their last field starts false.
    s.faults.push_back({fault, n, name, 0, false});
    return 0;
}

} // namespace

int sim_applyDirective(SimState& s, const std::string& text) {
    // Everything from the first '#' on is dropped. With no '#', find returns npos and the whole
    // text stays.
    std::string line = text.substr(0, text.find('#'));
    std::istringstream in(line);
    std::string word;
    // A blank or comment-only line is accepted as a no-op and returns 0. The result -1 means an
    // unknown word or bad arguments.
    if (!(in >> word)) {
        return 0;
    }
    std::string a, b;
    int n = 0;
    bool on = false;
    if (word == "attached") {
        in >> a;
        if (!parseSwitch(a, &on)) {
            return -1;
        }
        sim_setPlugged(s, on);
        return 0;
    }
    if (word == "plug-at" || word == "unplug-at") {
        in >> a;
        if (!parseCount(a, &n)) {
            return -1;
        }
        // The time counts milliseconds since the last reset, and sim_tick applies the entry once
        // the clock passes it.
        s.timedPlugs.push_back({double(n), word == "plug-at"});
        return 0;
    }
    if (word == "replug") {
        in >> a;
        if (!parseCount(a, &n)) {
            return -1;
        }
        // After each later unplug, a plug is scheduled this many milliseconds on.
        s.replugMs = n;
        return 0;
    }
    if (word == "unplug-after") {
        return addFault(s, SimFault::Unplug, in);
    }
    if (word == "silent") {
        return addFault(s, SimFault::Silent, in);
    }
    if (word == "fail-write") {
        return addFault(s, SimFault::FailWrite, in);
    }
    if (word == "short") {
        std::string count, name, bytes;
        int keep = 0;
        in >> count >> name >> bytes;
        // Unlike the other faults, short needs both a command name and a byte count.
        if (!parseCount(count, &n) || n < 1 || name.empty() || !parseCount(bytes, &keep)) {
            return -1;
        }
        s.faults.push_back({SimFault::ShortAnswer, n, name, keep, false});
        return 0;
    }
    if (word == "corrupt-bin") {
        // "corrupt-bin N [drop]": the N-th BIN is answered as usual but lands wrong.
        std::string count, how, extra;
        in >> count >> how >> extra;
        if (!parseCount(count, &n) || n < 1 || !(how.empty() || how == "drop") || !extra.empty()) {
            return -1;
        }
        // "corrupt-bin 3" inverts the first byte of the third flash BIN, while "corrupt-bin 3
        // drop" discards that block.
        s.binFaults.push_back({n, how == "drop"});
        return 0;
    }
    if (word == "stuck-byte") {
        // "stuck-byte ADDRESS" (hex): a flash byte whose lowest bit never takes a write.
        in >> a;
        char* end = nullptr;
        // Base 16 also accepts an optional 0x prefix. The upper bound matters where unsigned long
        // has 64 bits.
        unsigned long address = strtoul(a.c_str(), &end, 16);
        if (a.empty() || *end != '\0' || address > 0xFFFFFFFFUL) {
            return -1;
        }
        s.stuckBytes.push_back(uint32_t(address));
        return 0;
    }
    if (word == "fail-claim") {
        in >> a;
        if (a == "always") {
            // -1 refuses every claim. A count refuses that many claims and then lets them through,
            // since only positive counts are decremented.
            s.claimFailures = -1;
            return 0;
        }
        if (!parseCount(a, &n)) {
            return -1;
        }
        s.claimFailures = n;
        return 0;
    }
    if (word == "firmware" || word == "flex") {
        std::string part = rest(in);
        size_t colon = s.versionText.find(':');
        std::string firmware = s.versionText.substr(0, colon);
        std::string flex = colon == std::string::npos ? "" : s.versionText.substr(colon + 1);
        (word == "firmware" ? firmware : flex) = part;
        // The version text splits at its first ':', so with "A:B", "flex C" gives "A:C". Text
        // without a colon gets an empty flex part and gains the colon.
        s.versionText = firmware + ":" + flex;
        return 0;
    }
    if (word == "version") {
        s.versionText = rest(in);
        return 0;
    }
    if (word == "usb-delay" || word == "sleep-timeouts" || word == "second-phone") {
        in >> a;
        if (word == "second-phone") {
            // "open" shows the second phone and also lets it be opened, while "on" only shows it.
            s.secondOpenable = a == "open";
            if (a == "open") {
                a = "on";
            }
        }
        if (!parseSwitch(a, &on)) {
            return -1;
        }
        (word == "usb-delay"        ? s.usbDelay
         : word == "sleep-timeouts" ? s.sleepTimeouts
                                    : s.secondPhone) = on;
        return 0;
    }
    if (word == "zlp") {
        in >> a;
        return parseSwitch(a, &s.zeroLengthPacket) ? 0 : -1;
    }
    if (word == "after-close") {
        in >> a >> b;
        // gone and stay ignore the second word that was read.
        if (a == "gone" || a == "stay") {
            s.afterClose = a == "gone" ? SimAfterClose::Gone : SimAfterClose::Stay;
            return 0;
        }
        // replug needs a delay in milliseconds as its second word.
        if (a == "replug" && parseCount(b, &n)) {
            s.afterClose = SimAfterClose::Replug;
            s.afterCloseReplugMs = n;
            return 0;
        }
        return -1;
    }
    return -1;
}
