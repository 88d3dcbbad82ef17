#pragma once

#include <cmath>

// Window layouts are laid out in twips (1/1440 inch); the screen counts pixels. At 96 dots per
// inch a pixel is 15 twips. Plain C++, so that Qt and non-Qt code can share it.

constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}
