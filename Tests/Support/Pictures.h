#pragma once

// Comparing pictures of widgets the way a person would look at them.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

// The pixels where two pictures of the same size differ by at least a quarter of the colour range in
// some channel: what a person tells apart at a glance. Pictures of different sizes differ everywhere.
inline int contrastingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            count += d >= 64;
        }
    return count;
}

} // namespace TestSupport
