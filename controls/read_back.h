#pragma once

#include <QHash>
#include <QRgb>

// What a screen made of the colours drawn on it, gathered pixel by pixel from a read-back.
//
// A display that changes colours (fewer bits a channel, a colour correction, scaling) does so
// alike everywhere: each drawn colour always becomes the same shown colour. Something in the way
// (another window, a part off the screen that read back as anything) shows one drawn colour as
// different colours in different places, or colours far apart as one.
class ReadBack
{
public:
    enum class Verdict {
        Exact,        // every pixel shows the colour drawn
        Transformed,  // the display changes the colours, the same way everywhere
        Inconclusive, // nothing was compared, or something stood in the way
    };

    void add(QRgb drawn, QRgb shown)
    {
        drawn &= 0xffffff;
        shown &= 0xffffff;
        ++m_pixels;
        if (drawn == m_lastDrawn) {
            if (shown != m_lastShown)
                m_inconsistent = true;
            return;
        }
        addNewRun(drawn, shown);
    }

    [[nodiscard]] Verdict verdict() const;

private:
    void addNewRun(QRgb drawn, QRgb shown);

    QHash<QRgb, QRgb> m_shownFor;  // the first shown colour of each drawn colour
    QRgb m_lastDrawn = 0xff000000; // never a masked colour: the first pixel takes the slow path
    QRgb m_lastShown = 0;
    qint64 m_pixels = 0;
    bool m_inconsistent = false;
};
