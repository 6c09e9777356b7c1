// Which texts of a window do not fit their controls: every label, check box,
// radio button, push button, row of a list that cannot scroll sideways,
// choice of a drop-down list (in its closed field) and text that one of the
// program's own controls draws itself (the rows of a drawn list)
// shown in the window whose text needs more
// room than the control has (wider than the space beside its box or inside
// its frame, or more lines than its height holds), with the room it has
// and the room its text needs; and every one whose text lies under another
// control shown beside it (a field or a slider over the end of a caption). Controls outside the window's own area (laid
// out there never to be seen) and empty texts are not looked at.
//
// Main thread; the window should be shown (offscreen will do) so that fonts
// and styles are settled.
#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

class QWidget;

namespace kavio::test {

struct TextMiss {
    QString control; // "QLabel StaticText4" or the class and text
    QString text;
    QSize has;   // the room for the text
    QSize needs; // the room the text takes
};

QList<TextMiss> TextsThatDoNotFit(QWidget* window);
// One line per miss: "<window>: <control> "<text>" has 120x20, needs 131x20".
QString Describe(const QString& window, const QList<TextMiss>& misses);

} // namespace kavio::test
