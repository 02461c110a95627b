#pragma once

// A label of a picture, drawn alike into the PNG and into the SVG. Qt's SVG writer places each run
// of one font's glyphs at the position Qt's own fonts gave it, so that wherever other fonts stand
// in (a browser without the program's font) the runs overlap. Here a label is one SVG <text>,
// anchored at its start, middle or end and held to the width Qt measured, in the fonts the
// program used with a generic family last: a browser lays it out whole, where the PNG has it.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QStringList>

class QPainter;

struct PictureText
{
    QStringList lines;                        // one under another
    QPointF at;                               // the first line's baseline at the anchor
    Qt::AlignmentFlag anchor = Qt::AlignLeft; // or Qt::AlignHCenter, Qt::AlignRight
    QFont font;
    QColor colour;
    double angle = 0; // degrees clockwise about `at`: −90 reads upwards
};

void paintText(QPainter &painter, const PictureText &text);
// The label as an SVG <text> element, one <tspan> per line.
[[nodiscard]] QByteArray svgText(const PictureText &text);
// The families as an SVG's font-family names them: the one Qt drew with first, then those asked
// for, then a generic family.
[[nodiscard]] QString svgFontFamilies(const QFont &font);
