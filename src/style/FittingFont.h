// FittingFont: the font a one-line text takes to fit a width. Our layouts
// keep their designed widths, but the fonts users have here are often wider
// than the ones a label was measured with; a text that would be cut is drawn
// a little smaller instead, down to a floor below which it stays readable
// (7.5 points, or 11 pixels for a font sized in pixels). Past the floor the
// text is cut as before.
#pragma once

#include <QtGui/QFont>
#include <QtCore/QString>

namespace kavio {

// The font, made smaller in half points (or pixels) until the text's advance
// is at most `width`; the font unchanged when the text fits already.
QFont FittingFont(QFont font, const QString& text, int width);

} // namespace kavio
