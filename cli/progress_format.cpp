// The texts of the progress display, free of any output, so that tests can call them.
#include <cstdio>

#include "cli/cli_texts.h"
#include "cli/progress.h"

namespace {

// A bar gets at most 30 cells; a layout that leaves it fewer than 8 is skipped.
constexpr int WidestBar = 30;
constexpr int NarrowestBar = 8;

} // namespace

std::string progress_cut(const std::string& text, int width) {
    std::string out;
    int shown = 0;
    for (char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and only the others count, so the
        // cut falls before the lead byte of character width + 1 and never splits one. A width of 0
        // or less gives an empty text.
        bool starts = (c & 0xC0) != 0x80;
        if (starts && ++shown > width)
            break;
        out += c;
    }
    return out;
}

std::string progress_redraw(const std::string& text, int shownWidth, int columns) {
    int room = columns - 1 > 0 ? columns - 1 : 0;
    std::string line = progress_cut(text, room);
    // A terminal made narrower since wrapped the old line already; blank only what fits.
    int blanks = (shownWidth < room ? shownWidth : room) - progress_width(line);
    return "\r" + line + std::string(size_t(blanks > 0 ? blanks : 0), ' ');
}

std::string progress_head(const BarState& state) {
    std::string head = state.step;
    if (state.count > 0) {
        if (state.item != state.step)
            head += " " + state.item;
        head += " " + std::to_string(state.index) + "/" + std::to_string(state.count);
    }
    return head;
}

int progress_width(const std::string& text) {
    int width = 0;
    for (char c : text)
        width += (c & 0xC0) != 0x80;
    return width;
}

std::string progress_formatBytes(uint64_t bytes) {
    char text[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1024.0);
    return text;
}

std::string progress_formatRate(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024.0);
    return text;
}

std::string progress_formatDuration(double seconds) {
    // Rounded to the nearest second: 125.4 gives "2:05", 3725 gives "1:02:05".
    long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string progress_formatBar(const BarState& state, int columns) {
    int room = columns - 1;
    uint64_t done = state.done < state.total ? state.done : state.total;
    // done is capped at total first, so the percentage never passes 100; 3 MB of 8 MB gives 37 by
    // integer division.
    int percent = state.total ? int(done * 100 / state.total) : 0;
    std::string head = progress_head(state);
    std::string percentText = std::to_string(percent) + "%";
    std::string bytes = progress_formatBytes(done) + " / " + progress_formatBytes(state.total);
    std::string rate = state.rate > 0 ? progress_formatRate(state.rate) : "";
    std::string left = state.rate > 0 && state.total > done
                           ? progress_formatDuration(double(state.total - done) / state.rate) +
                                 " " + cli_text(SlotCliLeft)
                           : "";

    // From the fullest layout to the barest, the first that fits.
    const struct {
        bool bar, bytes, rate, left;
    } layouts[] = {
        {true, true, true, true},    {true, true, false, true},   {true, false, false, true},
        {false, false, false, true}, {true, false, false, false}, {false, false, false, false},
    };
    // The layouts drop the rate first, then the bytes, then trade the bar for the time left, then
    // bring the bar back without the time left, and last keep neither.
    for (const auto& layout : layouts) {
        std::string tail = " " + percentText;
        if (layout.bytes)
            tail += "  " + bytes;
        // Rate and time left stay empty until a rate is known, so until then a layout differs from
        // the next only by its bar or bytes.
        if (layout.rate && !rate.empty())
            tail += "  " + rate;
        if (layout.left && !left.empty())
            tail += "  " + left;
        int fixed = progress_width(head) + progress_width(tail);
        if (!layout.bar) {
            if (fixed <= room)
                return head + tail;
            continue;
        }
        // 80 columns leave room 79; with head and tail 45 wide the bar could have 31 cells and is
        // held at 30.
        int barWidth = room - fixed - 3; // a space and the two brackets
        if (barWidth < NarrowestBar)
            continue;
        if (barWidth > WidestBar)
            barWidth = WidestBar;
        // At 37% a 30-cell bar fills 11.
        int filled = percent * barWidth / 100;
        return head + " [" + std::string(size_t(filled), '#') +
               std::string(size_t(barWidth - filled), '.') + "]" + tail;
    }
    // When no layout fits, the head and percentage are cut to the room.
    return progress_cut(head + " " + percentText, room);
}
