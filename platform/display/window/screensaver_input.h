// When a screensaver's show ends by the mouse: a move of more than a few pixels from where
// the pointer stood at the start, as Windows' own screensavers do, so that a desk knocked
// or a mouse settling does not end it.
#pragma once

inline constexpr int kScreensaverPointerSlackPixels = 4;

inline bool screensaverPointerMoved(int startX, int startY, int x, int y) {
    const int dx = x > startX ? x - startX : startX - x;
    const int dy = y > startY ? y - startY : startY - y;
    return dx > kScreensaverPointerSlackPixels || dy > kScreensaverPointerSlackPixels;
}
