// AreaReduce: a picture made smaller by area averaging: every pixel of the
// result is the mean of the part of the source it covers, each source pixel
// weighted by how much of it lies in that part. The averages are taken on
// the premultiplied components, so transparent pixels add no colour.
//
// AreaReduce reduces a whole picture: the rows of the result are shared out
// over the pixel pool (PixelPool.h); each row is computed from the source
// alone, so the bytes do not depend on the tiling or the number of threads.
// AreaRowReducer reduces a picture whose rows arrive one after another from
// the top (a decoder's rows), keeping only the rows of the result it is
// still adding to. It adds down the columns first, in whole numbers (each
// source row's share out of 240, or out of 65536 when a result row spans
// more than 32 source rows), so its result may differ from AreaReduce's by
// a level or two.
//
// Any thread; an AreaRowReducer belongs to one thread at a time. Never
// raises for a valid size: a null source or an empty size gives a null
// image.
#pragma once

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

namespace kavio::imaging {

// `source` at `size` (ARGB32 premultiplied). Meant for reductions; a side
// larger than the source's repeats source pixels.
QImage AreaReduce(const QImage& source, QSize size);

class AreaRowReducer {
public:
    // A reduction of a picture of `source` pixels to `size`; null (IsNull)
    // when either is empty or the result cannot be allocated.
    AreaRowReducer(QSize source, QSize size);
    ~AreaRowReducer();
    AreaRowReducer(const AreaRowReducer&) = delete;
    AreaRowReducer& operator=(const AreaRowReducer&) = delete;

    bool IsNull() const;
    // Takes the next source row (premultiplied ARGB32, source.width()
    // pixels). Rows beyond the source's height are ignored.
    void AddRow(const uint32_t* row);
    // The result (ARGB32 premultiplied) once every source row was added;
    // rows of it not yet complete are left black.
    QImage Result() const;
    // How many rows of the result, from the top, are complete.
    int CompleteRows() const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

} // namespace kavio::imaging
