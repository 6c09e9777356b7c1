// Runs what follows in another time zone (a TZ value: "Europe/Berlin",
// "JST-9") while it lives, and puts the previous one back afterwards. The C
// library's local time, which Qt's local date-times use, follows at once.
// Main thread; for tests of dates shown or stored on the local clock.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <ctime>

namespace kavio::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray old_;
    bool had_;
};

} // namespace kavio::test
