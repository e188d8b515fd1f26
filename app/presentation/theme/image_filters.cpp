#include "presentation/theme/image_filters.h"

#include "presentation/theme/glass_theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kav::app {
namespace {

// Radii of three box blurs whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int smaller = static_cast<int>(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < smaller ? lower : upper) - 1) / 2;
    return radii;
}

// One box blur of radius r along a line of `count` source pixels, `stride` apart, edges clamped, into
// `count` contiguous destination pixels.
void boxLine(const QRgb *src, QRgb *dst, int count, int stride, int r)
{
    const int window = 2 * r + 1;
    int sa = 0, sr = 0, sg = 0, sb = 0;
    auto at = [&](int i) { return src[std::clamp(i, 0, count - 1) * stride]; };
    for (int i = -r; i <= r; ++i) {
        const QRgb p = at(i);
        sa += qAlpha(p), sr += qRed(p), sg += qGreen(p), sb += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        dst[i] = qRgba((sr + r) / window, (sg + r) / window, (sb + r) / window, (sa + r) / window);
        const QRgb out = at(i - r);
        const QRgb in = at(i + r + 1);
        sa += qAlpha(in) - qAlpha(out);
        sr += qRed(in) - qRed(out);
        sg += qGreen(in) - qGreen(out);
        sb += qBlue(in) - qBlue(out);
    }
}

// One box blur of radius r along each row of a one-channel image (edges clamped), in place. `divide`
// holds (sum + r) / (2r + 1) for every sum a window can have.
void boxRowsAlpha(uchar *pixels, int w, int h, qsizetype stride, int r, const std::vector<uchar> &divide,
                  std::vector<uchar> &line)
{
    for (int y = 0; y < h; ++y) {
        uchar *row = pixels + y * stride;
        auto at = [row, w](int i) { return int(row[std::clamp(i, 0, w - 1)]); };
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        // Clamped reads only where the window reaches past an edge.
        const int safeEnd = std::max(0, std::min(w, w - r - 1));
        const int safeBegin = std::min(r, safeEnd);
        int i = 0;
        for (; i < safeBegin; ++i) {
            line[i] = divide[sum];
            sum += at(i + r + 1) - at(i - r);
        }
        for (; i < safeEnd; ++i) {
            line[i] = divide[sum];
            sum += row[i + r + 1] - row[i - r];
        }
        for (; i < w; ++i) {
            line[i] = divide[sum];
            sum += at(i + r + 1) - at(i - r);
        }
        std::copy_n(line.data(), w, row);
    }
}

// The same along each column, row by row (a running sum per column), so memory is read in order.
void boxColumnsAlpha(uchar *pixels, int w, int h, qsizetype stride, int r, const std::vector<uchar> &divide,
                     std::vector<uchar> &source, std::vector<int> &sums)
{
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + y * stride, w, source.data() + qsizetype(y) * w);
    auto row = [&](int y) { return source.data() + qsizetype(std::clamp(y, 0, h - 1)) * w; };
    std::fill_n(sums.data(), w, 0);
    for (int i = -r; i <= r; ++i) {
        const uchar *in = row(i);
        for (int x = 0; x < w; ++x)
            sums[x] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar *out = pixels + y * stride;
        const uchar *enter = row(y + r + 1);
        const uchar *leave = row(y - r);
        for (int x = 0; x < w; ++x) {
            out[x] = divide[sums[x]];
            sums[x] += enter[x] - leave[x];
        }
    }
}

} // namespace

void gaussianBlurAlpha(QImage &mask, double sigma)
{
    if (sigma <= 0 || mask.isNull() || mask.depth() != 8)
        return;
    const int w = mask.width();
    const int h = mask.height();
    const qsizetype stride = mask.bytesPerLine();
    uchar *pixels = mask.bits();
    std::vector<uchar> line(w);
    std::vector<uchar> source(qsizetype(w) * h);
    std::vector<int> sums(w);
    std::vector<uchar> divide;
    for (const int r : boxRadii(sigma)) {
        if (r <= 0)
            continue;
        const int window = 2 * r + 1;
        divide.resize(255 * window + 1);
        for (int sum = 0; sum <= 255 * window; ++sum)
            divide[sum] = uchar((sum + r) / window);
        boxRowsAlpha(pixels, w, h, stride, r, divide, line);
        boxColumnsAlpha(pixels, w, h, stride, r, divide, source, sums);
    }
}

void gaussianBlur(QImage &image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto *pixels = reinterpret_cast<QRgb *>(image.bits());
    std::vector<QRgb> line(std::max(w, h));
    for (const int r : boxRadii(sigma)) {
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            QRgb *row = pixels + y * stride;
            boxLine(row, line.data(), w, 1, r);
            std::copy_n(line.data(), w, row);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(pixels + x, line.data(), h, static_cast<int>(stride), r);
            for (int y = 0; y < h; ++y)
                pixels[y * stride + x] = line[y];
        }
    }
}

QRgb applyColorMatrix(QRgb pixel, const ColorMatrix &m)
{
    const double in[4] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel)),
                          double(qAlpha(pixel))};
    int out[4];
    for (int row = 0; row < 4; ++row) {
        const double *c = m.data() + row * 5;
        const double v = c[0] * in[0] + c[1] * in[1] + c[2] * in[2] + c[3] * in[3] + c[4];
        out[row] = std::clamp(static_cast<int>(std::lround(v)), 0, 255);
    }
    return qRgba(out[0], out[1], out[2], out[3]);
}

void applyColorMatrix(QImage &image, const ColorMatrix &matrix)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = applyColorMatrix(row[x], matrix);
    }
}

QImage applyBackdropFilter(const QImage &source, const BackdropFilter &filter)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    gaussianBlur(image, filter.sigma);
    if (filter.saturation != 1.0)
        applyColorMatrix(image, GlassTheme::saturate(filter.saturation));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace kav::app
