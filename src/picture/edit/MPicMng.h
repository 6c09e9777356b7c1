// MPicMng: the factory of new pictures for the whole program, and the
// bookkeeping of the developer's picture monitor (weak picture references
// with serial numbers). The factory registers nothing: the monitor's tables
// fill only with references someone makes explicitly.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QDateTime>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

// An integer counter whose changes are guarded by a lock, so concurrent Up
// calls each get a different value.
class SafeCounter {
public:
    explicit SafeCounter(int64_t start = 0) : value_(start) {}
    int64_t Add(int64_t n);
    int64_t Up() { return Add(1); }
    int64_t Down() { return Add(-1); }
    void SetValue(int64_t v);
    int64_t GetValue() const;

private:
    mutable std::mutex lock_;
    int64_t value_;
};

// A weak reference to a picture with a serial number (1, 2, ... per process),
// the picture's size and depth when it was made, and the moments it was made
// and first found gone.
class MPictureRef {
public:
    explicit MPictureRef(const Picture& picture);

    // True while the picture exists. The first call that finds it gone
    // records the moment and releases the reference from the monitor's table.
    bool IsAlive();
    // The picture while it exists, else nullptr (releasing as IsAlive does).
    Picture Value();
    int64_t GetId() const { return id_; }

    const int64_t Width;
    const int64_t Height;
    const int64_t Depth;
    const QDateTime ConstructDate;
    // Invalid while the picture is known to exist.
    QDateTime DestructDate() const;

private:
    void OnPictureDestruct();

    WeakPicture ref_;
    int64_t id_ = 0;
    mutable std::mutex mutex_;
    QDateTime destructDate_;
};
using MPictureRefPtr = std::shared_ptr<MPictureRef>;

namespace MPicMng {

// A new picture of exactly width × height pixels at the given depth, its
// resolution 72 × hScale by 72 × vScale dots per inch; opaque white. Never
// nullptr. Raises ErrMng::KavioException with "Cant create new picture:
// Width=<w>,Height=<h>,Depth=<d>", error number 0 and the runtime's
// exception as its cause when the picture cannot be made.
Picture NewMPicture(int64_t width, int64_t height, int64_t depth, int64_t hScale, int64_t vScale);

// The monitor's tables. Register adds a reference to the live table (the
// factory itself never does).
void Register(const MPictureRefPtr& ref);
// Called when the picture of a registered reference was found gone: the
// entry leaves the live table and, in debug mode, moves to the released one.
void Released(int64_t id);
// Checks every live reference, so those whose pictures are gone are released.
void Update();
std::vector<MPictureRefPtr> GetPictures();
std::vector<MPictureRefPtr> GetReleased();
// Debug mode keeps released references; it can only be switched on.
void SetDebug();
bool IsDebug();
// Empties both tables and leaves debug mode. For tests.
void ResetForTesting();

} // namespace MPicMng

} // namespace kavio
