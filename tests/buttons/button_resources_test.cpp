// The icon and bitmap resources the buttons and dialogs load: present, at the sizes and
// colour depths they are asked for.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <utility>

#include "tests/buttons/button_fixture.h"
#include "ui/resource_ids.h"

namespace {

#pragma pack(push, 2)
// One entry of a group icon directory resource; the 2-byte packing keeps the trailing WORD id
// right after the DWORD size with no padding, matching the 14-byte layout stored in the
// executable, so stepping through entries lands on each entry's real bytes.
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    WORD id;
};
// The one-element entries array stands for count entries that follow the header in the resource
// data, so indexing up to count - 1 reads past the declared array into the resource.
struct GroupIconHeader {
    WORD reserved, type, count;
    GroupIconEntry entries[1];
};
#pragma pack(pop)

using ImageSet = std::set<std::pair<int, int>>; // (size, bits per pixel)

// Collects each image of the named group icon in this executable as a (width, bit depth) pair; a
// name with no such resource gives an empty set, so a missing icon fails the caller's comparison
// instead of crashing. Duplicate size and depth pairs collapse into one.
ImageSet imagesOf(const char* name) {
    ImageSet out;
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(14)); // group icon
    if (!found)
        return out;
    auto* group = static_cast<const GroupIconHeader*>(LockResource(LoadResource(module, found)));
    for (int i = 0; i < group->count; i++) {
        const GroupIconEntry& e = group->entries[i];
        // Icons here are square, so only the width is kept as the size once this check passes.
        EXPECT_EQ(e.width, e.height);
        out.insert({e.width, e.bitCount});
    }
    return out;
}

// Sets compare exactly, so an extra image at an unlisted size or depth fails a case just as a
// missing one does.
TEST(ButtonResources, IconsHaveTheirSizesAndDepths) {
    struct Case {
        int id;
        ImageSet images;
    } cases[] = {
        {IDI_APP, {{16, 32}, {24, 32}, {32, 32}, {48, 32}}},
        {IDI_FORWARD, {{24, 8}, {24, 32}}},
        {IDI_BACK, {{24, 8}, {24, 32}}},
        {IDI_UPDATE, {{32, 32}}},
        {IDI_BACKUP, {{32, 32}}},
        {IDI_BACKUP_HOT, {{32, 32}}},
        {IDI_OPTIONS, {{24, 32}}},
        {IDI_CANCEL, {{24, 8}, {24, 32}}},
        {IDI_APPLY, {{24, 8}, {24, 32}}},
        {IDI_ABOUT, {{24, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(imagesOf(MAKEINTRESOURCEA(c.id)), c.images);
    }
    // The program file's icon: the first group, named so it sorts before the numbered ones.
    EXPECT_EQ(imagesOf("A"), cases[0].images);
}

// The hot disk must draw exactly like the normal disk at 32 x 32 on the same magenta ground, so a
// hover switch between them changes nothing visible.
TEST(ButtonResources, HotDiskIsTheNormalDiskPixelForPixel) {
    HICON normal =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_BACKUP),
                                      IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    HICON hot =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_BACKUP_HOT),
                                      IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(hot, nullptr);
    Canvas a = test_createCanvas(32, 32, RGB(255, 0, 255));
    Canvas b = test_createCanvas(32, 32, RGB(255, 0, 255));
    DrawIconEx(a.dc, 0, 0, normal, 32, 32, 0, nullptr, DI_NORMAL);
    DrawIconEx(b.dc, 0, 0, hot, 32, 32, 0, nullptr, DI_NORMAL);
    int drawn = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            ASSERT_EQ(test_pixel(a, x, y), test_pixel(b, x, y)) << x << "," << y;
            drawn += test_pixel(a, x, y) != RGB(255, 0, 255);
        }
    // Two blank icons would also match, so more than half of the 1024 pixels, 512, must differ
    // from the magenta ground.
    EXPECT_GT(drawn, 32 * 32 / 2);
    test_destroyCanvas(a);
    test_destroyCanvas(b);
    DestroyIcon(normal);
    DestroyIcon(hot);
}

// LR_CREATEDIBSECTION keeps the stored format; GetObjectA then fills the whole DIBSECTION and
// reports the stored 8 bits per pixel rather than a display-compatible depth.
TEST(ButtonResources, AboutBitmapIs290By265In256Colours) {
    HBITMAP bitmap =
        static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_ABOUT),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 290);
    EXPECT_EQ(dib.dsBm.bmHeight, 265);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 8);
    // A white ground: the top-right corner is blank.
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap is selected out again before DeleteDC and DeleteObject, since a bitmap still
    // selected into a DC should not be deleted.
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 289, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

} // namespace
