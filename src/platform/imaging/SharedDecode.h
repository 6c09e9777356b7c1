// SharedDecode: a picture file being read whole for a window, offered to
// the thumbnails of the same file. A double-click opens the picture and
// selects it: the side preview, the tab and the folder's cell then want a
// thumbnail of the file the window is decoding at that moment, and a second
// decode beside it would take half the cores from the picture the user
// waits for. So the window's read announces itself before it starts and,
// when the decode is done, publishes the reduced copy it made from its rows;
// a thumbnail of that file waits for the read and is made from the copy.
//
// The order may be the other way round: a click selects the file, the side
// preview's thumbnail starts its own decode 0.2 s later, and the second
// click of a slower double-click opens the window after that. A thumbnail's
// own decode is therefore registered (OwnDecode) and gives way to a read of
// its file announced while it runs: it ends at its next row and the
// thumbnail waits for the read's copy instead.
//
// A read and a thumbnail meet by the file's identity as it is now (device,
// inode, size, modification time; links followed): a file changed since the
// read was announced gets a decode of its own. A published copy stays
// offered for kKeptSeconds (at most kKeptCopies of them), so that a
// thumbnail asked a moment after the read still finds it.
//
// Any thread. Take never waits on the main thread.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <atomic>
#include <memory>
#include <optional>

namespace kavio::imaging {

struct SharedPicture {
    QImage image;        // the whole picture reduced, as stored (not turned upright)
    int orientation = 0; // the EXIF orientation that turns it upright; 0: not read
    QSize storedSize;    // the picture's own size, as stored
};

class SharedDecode {
public:
    static constexpr int kKeptSeconds = 30;
    static constexpr int kKeptCopies = 3;

    // Announces a read of `file` about to start (null when the file is no
    // plain file). The read ends when the object goes or End is called.
    static std::shared_ptr<SharedDecode> Announce(const FolderItem& file);

    // How many reads were announced so far (for tests that wait for one).
    static int AnnouncedSoFar();

    ~SharedDecode();
    SharedDecode(const SharedDecode&) = delete;
    SharedDecode& operator=(const SharedDecode&) = delete;

    // The read's copy, for the thumbnails; ends the read.
    void Publish(SharedPicture picture);
    // Ends the read without a copy (failed or dropped): waiters decode for
    // themselves. Again: nothing.
    void End();

    // For a thumbnail of `file`: the copy of a read of the file as it is
    // now, published lately, or waited for while such a read is announced
    // (at most timeoutMs, and only until `stop` is set). Empty: make the
    // thumbnail yourself.
    static std::optional<SharedPicture> Take(const FolderItem& file, int timeoutMs,
                                             const std::atomic<bool>* stop = nullptr);

    // A thumbnail's own decode of `file`, to be made before the Take that
    // finds no copy for it: while it lives, a read of the file announced
    // after it was made sets GiveWay(), and the decode (given the flag as
    // its DecodeStop) ends at its next row; the thumbnail then takes that
    // read's copy (Take again, with a new OwnDecode) rather than finish.
    class OwnDecode {
    public:
        explicit OwnDecode(const FolderItem& file);
        ~OwnDecode();
        OwnDecode(const OwnDecode&) = delete;
        OwnDecode& operator=(const OwnDecode&) = delete;

        const std::atomic<bool>* GiveWay() const;
        bool GaveWay() const;

        struct State;

    private:
        std::shared_ptr<State> state_;
    };

    struct Entry;

private:
    explicit SharedDecode(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<Entry> entry_;
};

} // namespace kavio::imaging
