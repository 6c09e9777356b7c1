#include "platform/imaging/DecodedRows.h"

#include "core/threads/BackgroundThread.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/HugePageImage.h"
#include "platform/imaging/JpegEighth.h"
#include "platform/imaging/PngReduced.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::imaging {

namespace {

using Clock = std::chrono::steady_clock;

// Partial copies after the first come no closer than this: each one costs
// the window a refresh, which a fast decode would otherwise share its
// cores with.
constexpr auto kPartialsApart = std::chrono::milliseconds(40);

// Takes the rows of a decode into an image of its own, and reduces them on
// a thread of its own (the follower) as they arrive. The follower reads only
// rows the decoder has finished with; the mutex orders the two.
class FollowingSink : public RowSink {
public:
    FollowingSink(const std::function<QSize(QSize)>& copySize, const PartialCopies& partial)
        : copySize_(copySize), partial_(partial) {}
    ~FollowingSink() override { End(); }

    RowTarget Begin(QSize stored, QImage::Format format) override {
        image_ = HugePageImage(stored, format);
        if (image_.isNull()) image_ = QImage(stored, format);
        if (image_.isNull()) return {};
        const QSize size = copySize_ ? copySize_(stored) : QSize();
        if (!size.isEmpty() && size.width() <= stored.width() && size.height() <= stored.height()) {
            reducer_ = std::make_unique<AreaRowReducer>(stored, size);
            if (reducer_->IsNull()) reducer_.reset();
        }
        // At the decoding thread's level: the copy is what the window shows
        // first, and the decode waits for it at its end.
        if (reducer_) follower_ = StartThread("kavio-copy", [this] { Follow(); });
        return {image_.bits(), image_.bytesPerLine()};
    }

    void Arrived(int rows) override {
        {
            std::lock_guard lock(mutex_);
            arrived_ = rows;
        }
        wake_.notify_one();
    }

    // Waits for the follower to take every row that arrived.
    void End() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_one();
        if (follower_.joinable()) follower_.join();
    }

    QImage TakeImage() { return std::move(image_); }
    QImage Copy() const { return reducer_ ? reducer_->Result() : QImage(); }

private:
    void Follow() {
        const bool premultiply = image_.format() == QImage::Format_ARGB32;
        std::vector<uint32_t> row(premultiply ? size_t(image_.width()) : 0);
        const int copyHeight = reducer_->Result().height();
        int eighth = 1; // the next partial copy is due at eighth/8 of the rows
        const auto due = [&] { return (eighth * copyHeight + 7) / 8; };
        Clock::time_point lastPartial;
        int taken = 0;
        for (;;) {
            int upTo = 0;
            bool ended = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return arrived_ > taken || ended_; });
                upTo = arrived_;
                ended = ended_;
            }
            for (; taken < upTo; ++taken) {
                const auto* in = reinterpret_cast<const uint32_t*>(image_.constScanLine(taken));
                if (premultiply) {
                    for (size_t x = 0; x < row.size(); ++x) row[x] = qPremultiply(in[x]);
                    in = row.data();
                }
                reducer_->AddRow(in);
                const int complete = reducer_->CompleteRows();
                if (partial_.arrived && eighth < 8 && complete >= due() && complete < copyHeight &&
                    (eighth == 1 || Clock::now() - lastPartial >= kPartialsApart)) {
                    while (eighth < 8 && due() <= complete) ++eighth;
                    partial_.arrived(Partial(complete));
                    lastPartial = Clock::now();
                }
            }
            if (ended) return;
        }
    }

    // The copy's first `complete` rows, the others pending.
    QImage Partial(int complete) const {
        QImage partial = reducer_->Result().copy();
        for (int y = complete; y < partial.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(partial.scanLine(y));
            std::fill(line, line + partial.width(), partial_.pending);
        }
        return partial;
    }

    const std::function<QSize(QSize)>& copySize_;
    const PartialCopies& partial_;
    QImage image_; // written by the decoder; its finished rows read by the follower
    std::unique_ptr<AreaRowReducer> reducer_; // the follower's while it runs
    std::thread follower_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int arrived_ = 0;
    bool ended_ = false;
};

} // namespace

void FillRowsFrom(const RowTarget& target, QSize stored, int from) {
    if (!target.bits) return;
    for (int y = std::max(0, from); y < stored.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.bits + qsizetype(y) * target.stride);
        std::fill(line, line + stored.width(), kFillerColour);
    }
}

DecodedWithCopy DecodeFirstImageWithCopy(const FolderItem& file, const std::function<QSize(QSize stored)>& copySize,
                                         const PartialCopies& partial) {
    DecodedWithCopy out;
    const QByteArray path = file.PathBytes();
    for (const auto decode : {&DecodeJpegRows, &DecodePngRows}) {
        FollowingSink sink(copySize, partial);
        QString error;
        const RowDecode result = decode(path, sink, &error);
        if (result == RowDecode::kNotTaken) continue;
        sink.End();
        if (result == RowDecode::kFailed) break; // the general reader tells what it makes of the file
        out.decoded.image = sink.TakeImage();
        out.decoded.storedSize = out.decoded.image.size();
        if (result == RowDecode::kDamaged) {
            out.decoded.damaged = true;
            out.decoded.error = error;
        }
        out.copy = sink.Copy();
        return out;
    }
    out.decoded = DecodeFirstImage(file);
    return out;
}

} // namespace kavio::imaging
