// The bar line: it names the step and the item, and never grows past the terminal.
#include <gtest/gtest.h>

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
