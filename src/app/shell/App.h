// App: the running application object as the program's application class,
// asked of Qt on every call (nothing is kept here). nullptr before the
// application exists; IllegalCastException when the running application is
// of another class (a test program's plain QApplication). Main thread.
#pragma once

namespace kavio {

class KavioApplication;

KavioApplication* App();

} // namespace kavio
