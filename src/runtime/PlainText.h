// PlainText: text that comes from outside (a file's name or path, a
// comment or a picture's metadata, a script's text, a server's reply) shown
// exactly as it is written, never read as markup. Qt reads a text that looks
// like HTML as rich text wherever it is left to guess (QLabel, QMessageBox,
// tool tips): a name such as "<img src=/x/y.png>z.jpg" would draw that file
// and "<a href=file:///x>" make a link that opens it.
//
// Every label of the program is made plain with Label (or NewLabel). A
// label that shows markup the program writes itself says so with
// Qt::RichText, escapes every outside piece (QString::toHtmlEscaped) and
// opens only links it made.
//
// Main thread only (widgets), save OneLine, which may be called on any
// thread. Nothing here raises; a null widget is ignored.
#pragma once

#include <QtCore/QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace kavio::PlainText {

// Shows the label's text as written: plain text, no link made or opened,
// the text's selection (where the label had one) kept. Returns the label.
QLabel* Label(QLabel* label);
// A new label of that text, made plain.
QLabel* NewLabel(const QString& text, QWidget* parent);
// Every label of a message box, its main text and its explanation (Qt
// leaves the explanation's label guessing, and opening links, whatever the
// box's own format).
void MessageBox(QMessageBox& box);
// Makes every message box of the application plain as it shows, Qt's own
// too: its file dialog asks about a name it was given ("x already
// exists"). Once is enough; later calls do nothing. Needs the application
// object.
void KeepMessageBoxesPlain();

// A tool tip that shows the text as written: the text itself when Qt would
// not take it for markup, else the text escaped inside the markup of a tip
// that keeps its line breaks and spaces.
QString ToolTip(const QString& text);
// A window title that shows the text as written: Qt takes "[*]" in a title
// for the place of the unsaved-changes mark and drops it; doubled, it shows.
// Its line breaks show as OneLine shows them.
QString WindowTitle(const QString& text);

// The mark that stands for a line break in a text shown on one line.
inline constexpr char16_t kLineBreakMark = u'\u23CE'; // ⏎
// A text shown on one line (a name in a grid cell, a tab, a list's row, a
// title) with each line break it holds (LF, CR, VT, FF, NEL, U+2028, U+2029)
// shown as kLineBreakMark: drawn on one line, a break takes no room and
// shows nothing, so "a<LF>b.png" would read as the name of another file,
// "ab.png".
QString OneLine(const QString& text);

} // namespace kavio::PlainText
