#pragma once
// Top-level window messages as the host program's window layer and the engine exchange them. The
// numbers follow the classic desktop message ids so logs read familiarly; the layer that turns
// native window events into these messages lives in the host program.
#include <QtGlobal>

namespace kav::win {

using NativeWindow = quintptr; // opaque handle, 0 = none
using WParam = quintptr;
using LParam = qintptr;
using LResult = qintptr;

enum Message : quint32 {
    kDestroy = 0x0002,
    kSize = 0x0005,
    kActivate = 0x0006,
    kFontChange = 0x001D,
    kNcCreate = 0x0081,
    kDpiChanged = 0x02E0,
    kDwmColorizationColorChanged = 0x0320,
};

struct Point {
    int x = 0;
    int y = 0;
};
struct Size {
    int width = 0;
    int height = 0;
};
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect &) const = default;
};

} // namespace kav::win
