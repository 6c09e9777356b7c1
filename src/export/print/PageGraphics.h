// PageGraphics: where pages are drawn: a picture (the print preview) or a
// printer's job. Width and height are in the surface's units: pixels for a
// picture, points (1/72 inch) over the printable area for a printer, whose
// painter is scaled so that one unit is one point.
//
// A printer job is shared by whoever holds it (the printing code, a page
// printer): it goes to the printer when the last holder lets go. A job on
// which nothing was drawn is aborted instead of sent blank; Abort drops one
// on purpose.
//
// Main thread only (printing and previews run in window handlers).
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <memory>
#include <vector>

namespace kavio::files {
class NewFile;
}

class QPrinter;

namespace kavio {

class PageGraphics {
public:
    virtual ~PageGraphics() = default;
    virtual QPainter& Painter() = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // Begins a new page; false when the surface refused.
    virtual bool NextPage() = 0;
    // The page range chosen in the print dialog; 0 for "all" (last) or none.
    int FirstPage = 0;
    int LastPage = 0;
    // Something was drawn: the job is worth sending.
    void MarkDrawn() { drawn_ = true; }
    bool Drawn() const { return drawn_; }

private:
    bool drawn_ = false;
};

using PageGraphicsRef = std::shared_ptr<PageGraphics>;

// Pages drawn into pictures: the first page is the given image; each new
// page is a blank copy of its size. Width and height are its pixels; or, for
// a picture of a printer's page (the print preview), the units of that page:
// `area` is the printable part, in the page's units from the paper's
// top-left corner, and `scale` the image's pixels per unit, so that what is
// drawn lands where the printer puts it on the paper.
class ImageGraphics : public PageGraphics {
public:
    explicit ImageGraphics(QImage image);
    ImageGraphics(QImage image, double scale, const QRectF& area);
    ~ImageGraphics() override;
    QPainter& Painter() override { return painter_; }
    double Width() const override { return size_.width(); }
    double Height() const override { return size_.height(); }
    bool NextPage() override;
    int PageCount() const { return int(pages_.size()); }
    // Page i as drawn so far (the painter is ended first).
    QImage Page(int i);

private:
    // Begins painting on the last page, in the page's units.
    bool Begin();

    QSizeF size_;
    QTransform toImage_;
    QImage blank_;
    std::vector<QImage> pages_;
    QPainter painter_;
};

// A print job on a printer (held for the job's life). A print to a file
// (PDF) is written to a new file of ours beside the one chosen, which takes
// its name only when the job ends complete: the file that was there stays
// until then, and stays for good when the job is dropped or cannot be
// finished (a full disk; the user is told why).
class PrinterGraphics : public PageGraphics {
public:
    // Starts painting on the printer; IsActive tells whether it could.
    explicit PrinterGraphics(std::shared_ptr<QPrinter> printer);
    ~PrinterGraphics() override;
    bool IsActive() const;
    QPainter& Painter() override { return painter_; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    bool NextPage() override;
    // Drops the job: nothing is sent.
    void Abort();

private:
    // Puts the finished file in place of the one chosen; false, with the
    // errno value, when it is not whole or cannot be put there.
    bool PutInPlace(bool ended, int* err);

    std::shared_ptr<QPrinter> printer_;
    QPainter painter_;
    double width_ = 0, height_ = 0;
    bool aborted_ = false;
    QString target_;  // the file chosen in the print dialog, or empty
    std::unique_ptr<files::NewFile> temp_; // the file the job writes instead, or null
};

} // namespace kavio
