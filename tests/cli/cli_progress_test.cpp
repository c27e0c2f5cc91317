// The bar line: it names the step and the item, and never grows past the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/progress.h"
#include "app/app_state.h"

namespace {

BarState writing(const std::string& step, const std::string& item) {
    BarState state;
    state.step = step;
    state.item = item;
    state.index = 3;
    state.count = 8;
    state.done = 25u << 20;
    state.total = 66u << 20;
    state.rate = 1.5 * (1 << 20);
    return state;
}

TEST(CliProgress, BarFitsEveryWidthAndNamesTheItem) {
    const BarState states[] = {
        writing("writing", "CG2 (Flex)"),
        writing("scrittura", "CG18 (Rsa signature)"),
        writing("cancellazione", "CG15 (Drm)"),
        writing("RAM loader", "RAM loader"),
    };
    for (const BarState& state : states) {
        for (int columns = 10; columns <= 200; ++columns) {
            std::string line = progress_formatBar(state, columns);
            EXPECT_LE(progress_width(line), columns - 1) << columns << ": " << line;
        }
        std::string head = progress_head(state);
        for (int columns : {50, 80, 120})
            EXPECT_EQ(progress_formatBar(state, columns).rfind(head, 0), 0u) << columns;
    }
    // The example of a whole-job bar at both widths.
    std::string narrow = progress_formatBar(states[0], 50);
    std::string wide = progress_formatBar(states[0], 120);
    EXPECT_EQ(narrow.rfind("writing CG2 (Flex) 3/8 [", 0), 0u) << narrow;
    EXPECT_NE(narrow.find("37%"), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("left"), std::string::npos) << narrow;
    EXPECT_NE(wide.find("25.0 MB / 66.0 MB"), std::string::npos) << wide;
    EXPECT_NE(wide.find("1.5 MB/s"), std::string::npos) << wide;
    EXPECT_NE(wide.find("0:27 left"), std::string::npos) << wide;
    EXPECT_NE(wide.find("[###########...................]"), std::string::npos) << wide;
}

// The last column a write reaches on a console that does not process escape sequences:
// the escape character shows as nothing there, what follows it as characters.
int reachedColumn(const std::string& write) {
    std::string shown;
    for (char c : write.substr(write.rfind('\r') + 1))
        if (c != '\033')
            shown += c;
    return progress_width(shown);
}

TEST(CliProgress, RedrawNeverReachesTheLastColumn) {
    const BarState states[] = {writing("writing", "CG2 (Flex)"),
                               writing("scrittura", "CG18 (Rsa signature)")};
    for (const BarState& state : states) {
        for (int columns : {1, 2, 5, 9, 10, 20, 49, 50, 51, 80, 200}) {
            std::string bar = progress_formatBar(state, columns);
            // Shown before: nothing, a full line, and a line of a wider terminal since narrowed.
            for (int shown : {0, columns - 1, columns + 40}) {
                std::string write = progress_redraw(bar, shown, columns);
                SCOPED_TRACE(std::to_string(columns) + " columns, " + std::to_string(shown) +
                             " shown: " + write);
                EXPECT_EQ(write.rfind('\r'), 0u);
                EXPECT_EQ(write.find('\033'), std::string::npos);
                EXPECT_LE(reachedColumn(write), columns - 1);
                // Whatever the old line left within reach is blanked.
                EXPECT_GE(reachedColumn(write), std::min(shown, std::max(columns - 1, 0)));
            }
        }
    }
    // A status text longer than the terminal is cut, not wrapped.
    EXPECT_EQ(progress_redraw("attesa di un telefono in flash mode (22b8:1801)", 0, 20),
              "\rattesa di un telefo");
    EXPECT_EQ(progress_redraw("ok", 5, 50), "\rok   ");
}

TEST(CliProgress, HeadWithoutItemAndLoaderNamedOnce) {
    BarState erase;
    erase.step = "erase";
    EXPECT_EQ(progress_head(erase), "erase");
    BarState loader = writing("RAM loader", "RAM loader");
    loader.index = 1;
    EXPECT_EQ(progress_head(loader), "RAM loader 1/8");
}

TEST(CliProgress, WidthCountsCharactersNotBytes) {
    EXPECT_EQ(progress_width("velocit\xC3\xA0"), 8);
    EXPECT_EQ(progress_cut("velocit\xC3\xA0 alta", 8), "velocit\xC3\xA0");
    EXPECT_EQ(progress_cut("abc", 10), "abc");
}

TEST(CliProgress, Units) {
    EXPECT_EQ(progress_formatBytes(512), "0.5 KB");
    EXPECT_EQ(progress_formatBytes(66u << 20), "66.0 MB");
    EXPECT_EQ(progress_formatRate(200 * 1024.0), "200 KB/s");
    EXPECT_EQ(progress_formatDuration(59.6), "1:00");
    EXPECT_EQ(progress_formatDuration(3725), "1:02:05");
}

} // namespace
