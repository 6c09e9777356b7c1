// StyleSnapshot: the values of one style package that custom drawing reads
// (text font, size and colour, the fill pattern or colour, line, selection
// and fill colours, the picture frame), taken at once on the main thread and
// then read on any thread. The theme engine is main-thread only; a task that
// draws on a worker takes a snapshot when it is made and draws from it. A
// snapshot does not follow later theme changes: take a new one.
//
// Take runs on the main thread only. A snapshot is a value: its const
// operations may run on any thread at once (the pattern and the frame are
// read only). Drawing raises nothing of its own beyond the picture factory's
// refusal of a pattern picture.
#pragma once

#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/KavioStyle.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <cstdint>

namespace kavio {

struct StyleSnapshot {
    // The package's values now (main thread). A null style gives the
    // built-in defaults with the application's font.
    static StyleSnapshot Take(const KavioStyleRef& style);
    static StyleSnapshot Take(const QString& packagePath);

    // "textFont" and "textSize" resolved to a font (the application's font
    // for an empty name, "System", or a size of 0).
    QFont textFont;
    int64_t textSize = 0;
    QColor textColor{0, 0, 0};
    QColor fillColor{0xee, 0xee, 0xee};
    QColor lineColor{0x80, 0x80, 0x80};
    QColor selectColor{0, 0, 0};
    ImagePattRef fillPatt;      // "fillPatt", null when none
    ImageTemplateRef iconTemplate; // "iconTemplate", null when none

    // Sets the painter's font family and size (keeping its italics) and its
    // pen colour to the text colour, as KavioStyleGraphics::SetText does.
    void SetText(QPainter& g) const;
    // "fillPatt" composed to the rectangle's size, else "fillColor".
    void FillRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) const;
    // The text with its left end at x and its baseline at y, one line.
    void DrawString(QPainter& g, const QString& text, int64_t x, int64_t y) const;
    // One line in the width, aligned 0 left, 1 centred, 2 right, its middle
    // replaced by "..." when it does not fit.
    void DrawStringLine(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t width,
                        int64_t alignment) const;
};

} // namespace kavio
