#pragma once
// Pixel filters used for the frosted-glass backdrop: a fast Gaussian approximation (three box blurs
// per axis, linear time whatever the sigma) and a 4×5 colour matrix.
#include "presentation/theme/decoration.h"

#include <QImage>

namespace kav::app {

// Blurs `image` in place (converted to premultiplied ARGB32). sigma <= 0 leaves it unchanged.
void gaussianBlur(QImage &image, double sigma);

// Blurs a one-channel image (Format_Alpha8 or Format_Grayscale8) in place, the same Gaussian
// approximation on a quarter of the work. sigma <= 0 leaves it unchanged.
void gaussianBlurAlpha(QImage &mask, double sigma);

// Applies `matrix` to every pixel in place, on un-premultiplied colour; results are clamped.
void applyColorMatrix(QImage &image, const ColorMatrix &matrix);

// One pixel through the matrix (un-premultiplied ARGB in and out), for callers and tests.
QRgb applyColorMatrix(QRgb pixel, const ColorMatrix &matrix);

// Blur then saturate, the order of every backdrop filter. Returns a new image.
QImage applyBackdropFilter(const QImage &source, const BackdropFilter &filter);

} // namespace kav::app
