// WindowFlags: changing a top-level widget's window flags (its type, its
// title bar's buttons, staying on top) while it shows. QWidget's own
// setWindowFlags hides a shown window; this tells the widget and its native
// window separately instead, so the window stays where it is, shown.
//
// Main thread only. A null widget is ignored; nothing here raises.
#pragma once

#include <QtCore/Qt>

class QWidget;

namespace kavio::WindowFlags {

// Gives the widget the flags; nothing when it has them already.
void Change(QWidget* widget, Qt::WindowFlags flags);

} // namespace kavio::WindowFlags
