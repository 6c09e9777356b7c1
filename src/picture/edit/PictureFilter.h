// PictureFilter: a user convolution filter: a square table of integer
// weights (Size × Size, Size odd in practice, 1 to kMaxSize), a divisor
// (Weight), a blend mode (PaintMode) and the share of the picture that shows
// through the filtered layer (Alpher, 0 = replaced, 1 = unchanged). Its text
// form is one line of comma-separated fields, each followed by a comma:
//   Size, Weight, the weights row by row (top row first, each row left to
//   right), PaintMode, Alpher with three decimals ("0.000").
// "3,9,1,1,1,1,1,1,1,1,1,0,0.000," is a 3 × 3 box blur applied fully.
//
// Applying (AcceptFilterToPicture) works in place: every pixel, borders
// included, gets the weighted sum of the Size × Size window around it laid
// over the picture as stored (the weight at column l, row k multiplies the
// pixel l − Size/2 to the right and k − Size/2 below), per channel divided by
// Weight and truncated toward zero; places outside the picture read the
// nearest edge pixel. The blend mode then makes the layer's pixel from the
// source colour (straight, not premultiplied) and the filtered one:
//   0 the filtered colour; 1 trunc(source × filtered ÷ 255); 2 the filtered
//   colour when its luma (0.3 R + 0.59 G + 0.11 B) is strictly greater than
//   the source's, else the source; 3 likewise strictly smaller; 4 the
//   absolute difference; any other mode white.
// Channels are limited to 0..255 after blending; a Weight of 0 (or one that
// is not a number) divides by 1. The layer's pixels take the alpha of the
// picture's (a filter of colour leaves the picture's transparency as it
// was); the layer is then mixed into the picture, alpha included, at
// 255 − trunc(255 × Alpher), Alpher limited to 0..1: for an opaque picture
// the opaque layer drawn over it at that alpha. Rows are
// worked on in bands on the shared pixel pool; every read comes from the
// unchanged picture, and the result is the same on one thread and many.
//
// Progress and stopping: Progress is the percentage of rows started
// (trunc(rows started before this one ÷ height × 100), 0 to 99; it keeps its
// last value after the call). ShouldStop is tested before each row; a stop
// that is seen is cleared and the picture is left as it was.
//
// Outside input: filter files and texts are untrusted. A Size above kMaxSize
// gives the empty filter, a file is read up to kMaxFileBytes only, weights
// are limited to ±kMaxWeight (so no sum can overflow), and fields that do not
// begin with a number read as 0.
//
// Threads: Progress and ShouldStop are atomics, read and set from any thread
// while a call runs. The settings (table, Weight, PaintMode, Alpher) are read
// and changed by one thread at a time, never while a call on the same object
// runs: a task works on its own copy (the copy constructor copies the
// settings, not the progress or stop request).
//
// Failures: a Nil picture raises NilObjectException; a filter with Size < 1
// and an empty picture change nothing; a layer that cannot be had raises
// RuntimeException, the picture unchanged.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavio {

class PictureFilter {
public:
    static constexpr int64_t kMaxSize = 31;
    static constexpr int64_t kMaxFileBytes = 64 * 1024;
    static constexpr int64_t kMaxWeight = int64_t(1) << 40;

    // The empty filter (Size 0).
    PictureFilter() = default;
    // The identity of the largest odd size not above `size` (4 → 3); Weight,
    // PaintMode and Alpher 0. A size below 1 or above kMaxSize leaves the
    // filter empty.
    explicit PictureFilter(int64_t size);
    // The settings of `other`; Progress 0, no stop request.
    PictureFilter(const PictureFilter& other);
    PictureFilter& operator=(const PictureFilter&) = delete;

    void AcceptFilterToPicture(const Picture& picture);

    QString Archive() const;
    // Replaces every setting from the text form (see above). A text that ends
    // early reads its missing fields as 0; text after the last field is
    // ignored; an even Size, a divisor of 0 or a mode outside 0..4 are kept.
    void InitWithArchive(const QString& text);
    // The first line of the file (at most kMaxFileBytes of it) through
    // InitWithArchive. A null item or one that does not open as a file
    // leaves the filter as it was.
    void InitWithFolderItem(const FolderItem& file);

    int64_t FilterSize() const { return size_; }
    // The weight at (column, row); 0 outside the table.
    int64_t FilterTable(int64_t column, int64_t row) const;
    // Sets a weight (limited to ±kMaxWeight); ignored outside the table.
    void SetFilterTable(int64_t column, int64_t row, int64_t weight);

    double Weight = 0;
    int64_t PaintMode = 0;
    double Alpher = 0;
    std::atomic<int64_t> Progress{0};
    std::atomic<bool> ShouldStop{false};

private:
    void MakeTable(int64_t size);

    int64_t size_ = 0;
    std::vector<int64_t> table_; // row-major: table_[row * size_ + column]
};

using PictureFilterRef = std::shared_ptr<PictureFilter>;

} // namespace kavio
