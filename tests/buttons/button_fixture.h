// A top-level test window with owner-drawn child buttons, and a memory canvas to paint into.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

struct ParentLog {
    int clicks = 0;
    int drawItems = 0;
};
extern ParentLog parentLog;

// Creates a hidden top-level window of the test class at the given screen position;
// hidden windows need no round trip to the display server.
HWND test_createParent(int x, int y);
// A child button of `parent` with the given style (BS_OWNERDRAW or BS_PUSHBUTTON...).
HWND test_createButton(HWND parent, DWORD style, const char* text, int id, int x, int y, int w,
                       int h);
// Runs the thread's pending messages.
void test_pump();

// A 32-bit top-down DIB selected into a memory DC, with the stock GUI font.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
};
Canvas test_createCanvas(int width, int height, COLORREF fill);
void test_destroyCanvas(Canvas& canvas);
COLORREF test_pixel(const Canvas& canvas, int x, int y);
// Paints the registered `button` into the canvas through btn_paint with the given item state.
RECT test_paint(Canvas& canvas, HWND button, UINT itemState);
