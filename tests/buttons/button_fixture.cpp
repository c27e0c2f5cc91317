/*
 * Provides test helpers for the owner-drawn buttons. These are a popup parent whose procedure
 * counts clicks and WM_DRAWITEM messages in parentLog, child BUTTON creation, and a message pump.
 * A 32-bit top-down DIB canvas lets test_paint run btn_paint directly and test_pixel read the
 * result back.
 */
#include "tests/buttons/button_fixture.h"

#include "ui/buttons/buttons.h"

ParentLog parentLog;

namespace {

// Only BN_CLICKED notifications count as clicks. WM_DRAWITEM is counted and answered here, so
// DefWindowProcA never sees it.
LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        parentLog.clicks++;
    if (message == WM_DRAWITEM) {
        parentLog.drawItems++;
        return 7; // tells the test that this procedure answered
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* parentClass() {
    static bool registered = false;
    // The class is registered once per process; later calls reuse the name.
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "ButtonTestParent";
        RegisterClassA(&wc);
        registered = true;
    }
    return "ButtonTestParent";
}

} // namespace

HWND test_createParent(int x, int y) {
    HWND window = CreateWindowExA(0, parentClass(), "Buttons", WS_POPUP, x, y, 320, 200, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    // Pumps right away so messages sent during creation are handled before the test continues.
    test_pump();
    return window;
}

HWND test_createButton(HWND parent, DWORD style, const char* text, int id, int x, int y, int w,
                       int h) {
    return CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

void test_pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

Canvas test_createCanvas(int width, int height, COLORREF fill) {
    Canvas canvas;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so pixel (x, y) sits at bits[y * width + x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas.dc = CreateCompatibleDC(nullptr);
    canvas.bitmap = CreateDIBSection(canvas.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    canvas.oldBitmap = SelectObject(canvas.dc, canvas.bitmap);
    SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
    canvas.bits = static_cast<uint32_t*>(bits);
    canvas.width = width;
    canvas.height = height;
    // DIB pixels are 0x00RRGGBB while COLORREF is 0x00BBGGRR, so the channels are swapped.
    // Example: RGB(255, 0, 0) becomes 0x00FF0000.
    uint32_t value = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    for (int i = 0; i < width * height; i++)
        canvas.bits[i] = value;
    return canvas;
}

void test_destroyCanvas(Canvas& canvas) {
    // The original bitmap is selected back before the DIB is deleted, since GDI does not delete a
    // bitmap that is still selected into a DC.
    SelectObject(canvas.dc, canvas.oldBitmap);
    DeleteObject(canvas.bitmap);
    DeleteDC(canvas.dc);
    canvas = Canvas{};
}

COLORREF test_pixel(const Canvas& canvas, int x, int y) {
    // Flushes batched GDI drawing so the bits reflect it before they are read.
    GdiFlush();
    uint32_t v = canvas.bits[y * canvas.width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Builds the DRAWITEMSTRUCT an owner would receive, covering the whole canvas, and calls btn_paint
// directly without sending WM_DRAWITEM. It returns rcItem as it stands after btn_paint.
RECT test_paint(Canvas& canvas, HWND button, UINT itemState) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = GetDlgCtrlID(button);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = itemState;
    item.hwndItem = button;
    item.hDC = canvas.dc;
    item.rcItem = RECT{0, 0, canvas.width, canvas.height};
    btn_paint(&item, btn_find(button));
    GdiFlush();
    return item.rcItem;
}
