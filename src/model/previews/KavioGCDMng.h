// KavioGCDMng: lets a worker thread have a thumbnail made by the thumbnail
// library (our ThumbnailService's pool) and wait for it without polling.
//
// The library takes a request, returns at once, and later calls back exactly
// once with the request's number and an image (null when it made none). The
// bridge numbers every request (0, 1, 2, ... for the life of the process),
// records the waiting thread, starts the request and sleeps until the
// callback has stored the image under that number. A callback may come before
// the wait begins, and callbacks may come in any order.
//
// Unlike a wait without end, every wait here has a time limit: a lost
// callback never keeps a worker, or the quit that waits for it, blocked. A
// callback that comes after its request gave up is dropped.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>
#include <memory>

namespace kavio::KavioGCDMng {

// The library the bridge calls: Start returns at once and later calls
// KavioGCPGlobalCallback(id, image) once, on any thread.
class ThumbnailLibrary {
public:
    virtual ~ThumbnailLibrary() = default;
    // A thumbnail of the file no larger than width × height.
    virtual void bgQLThumbnailImageCreateWithCb(const FolderItem& file, int width, int height, int64_t id) = 0;
};

// Makes the request tables. Run once at start-up before any thumbnail is
// asked for; running it again changes nothing.
void InitKavioGCDMng();
bool IsInitialised();

// Has a thumbnail of the file made, no larger than width × height, and
// returns it (null when the library made none or the wait timed out). Blocks
// the calling thread, which must not be the main thread, until the callback
// for this request has come, for at most WaitLimitMs(). Holds a quit lock
// while it waits. Raises NilObjectException before InitKavioGCDMng; errors of
// the library's Start reach the caller.
QImage KavioGCDFire(const FolderItem& file, int width, int height);

// The callback given to the library: stores the image under the request's
// number and wakes its thread. A number not waited for is dropped. Never
// raises.
void KavioGCPGlobalCallback(int64_t id, const QImage& image);

// The library in use (nullptr: our thumbnail service). For tests.
void SetLibrary(std::shared_ptr<ThumbnailLibrary> library);
// The time limit of every wait, in milliseconds (default 30000).
void SetWaitLimitMs(int ms);
int WaitLimitMs();

// The number the next request gets.
int64_t ReqCount();
// Requests registered and not yet taken (entries of the thread table), and
// images stored and not yet taken (entries of the result table).
size_t PendingThreadEntries();
size_t PendingResultEntries();

} // namespace kavio::KavioGCDMng
