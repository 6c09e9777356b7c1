// What the file model needs of the cell that draws one item in a thumbnail
// grid: the edge of its picture area, and the two ways to mark it for
// drawing again. The grid's own cell view derives from this class and
// installs its factory at start-up; until then a KavioFile gets a plain one.
//
// KavioFile calls these from worker threads as well as the main thread, so
// a subclass keeps them thread-safe: mark a flag, never touch a widget here.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace kavio {

class KavioFileViewBase {
public:
    KavioFileViewBase() = default;
    virtual ~KavioFileViewBase() = default;
    KavioFileViewBase(const KavioFileViewBase&) = delete;
    KavioFileViewBase& operator=(const KavioFileViewBase&) = delete;

    // The edge in pixels of the cell's picture area (0 while unknown).
    int ImgSize() const { return imgSize_.load(); }
    void SetImgSize(int size) { imgSize_.store(size); }

    // Marks the cell to be drawn again at the next paint.
    virtual void Update() { changed_.store(true); }
    // Drops the cell's own cached picture and marks it to be drawn again.
    virtual void ReleaseImg() { changed_.store(true); }

    // Whether Update or ReleaseImg ran since the last TakeChanged.
    bool TakeChanged() { return changed_.exchange(false); }

    // Set by the folders whose items are references to files kept elsewhere
    // (pick-up lists, search results): the cell draws the item in the
    // pick-up look (the pick-up style, the name in italics) and masks its
    // picture.
    std::atomic<bool> ShouldUseMask{false};
    std::atomic<bool> ShouldDrawAsPickup{false};

    using Factory = std::function<std::shared_ptr<KavioFileViewBase>()>;
    // The factory KavioFile::FileView uses (nullptr: the plain cell).
    static void SetFactory(Factory factory);
    static std::shared_ptr<KavioFileViewBase> Create();

private:
    std::atomic<int> imgSize_{0};
    std::atomic<bool> changed_{false};
};

using KavioFileViewRef = std::shared_ptr<KavioFileViewBase>;

} // namespace kavio
