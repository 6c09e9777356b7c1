// A write-only device that takes `room` bytes and then fails with "No space
// left on device", as a full disk: for the tests of writers that must report
// a device failing part-way.
#pragma once

#include <QtCore/QIODevice>

namespace kavio::test {

class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
    qint64 taken = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        if (taken + length > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        taken += length;
        return length;
    }

private:
    qint64 room_;
};

} // namespace kavio::test
