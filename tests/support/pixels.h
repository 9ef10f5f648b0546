// Reading a grabbed picture: how many pixels of an area carry a colour, and
// how many are ink (dark enough to be drawn text or lines), so a test can
// tell that a window drew what it should where it should.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace pixels {

inline int countColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += QColor(image.pixel(x, y)).rgb() == colour.rgb() ? 1 : 0;
    return n;
}

inline int countInk(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += QColor(image.pixel(x, y)).lightness() < 110 ? 1 : 0;
    return n;
}

}  // namespace pixels
