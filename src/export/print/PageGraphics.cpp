#include "export/print/PageGraphics.h"

#include <QtCore/QFile>
#include <QtPrintSupport/QPrinter>

namespace kavio {

ImageGraphics::ImageGraphics(QImage image) : size_(image.size()), blank_(image) {
    blank_.fill(Qt::white);
    pages_.push_back(std::move(image));
    painter_.begin(&pages_.back());
}

ImageGraphics::~ImageGraphics() {
    if (painter_.isActive()) painter_.end();
}

bool ImageGraphics::NextPage() {
    if (painter_.isActive()) painter_.end();
    pages_.push_back(blank_);
    return painter_.begin(&pages_.back());
}

QImage ImageGraphics::Page(int i) {
    if (i < 0 || i >= PageCount()) return QImage();
    if (i == PageCount() - 1 && painter_.isActive()) {
        // Finish what was drawn, then go on drawing on the same page.
        painter_.end();
        const QImage page = pages_.back();
        painter_.begin(&pages_.back());
        return page;
    }
    return pages_[size_t(i)];
}

PrinterGraphics::PrinterGraphics(std::shared_ptr<QPrinter> printer) : printer_(std::move(printer)) {
    if (!printer_ || !painter_.begin(printer_.get())) return;
    // One unit is one point, from the printable area's top-left corner.
    const QRectF area = printer_->pageLayout().paintRect(QPageLayout::Point);
    width_ = area.width();
    height_ = area.height();
    const double scale = printer_->resolution() / 72.0;
    painter_.scale(scale, scale);
    FirstPage = printer_->fromPage();
    LastPage = printer_->toPage();
}

PrinterGraphics::~PrinterGraphics() {
    if (!painter_.isActive()) return;
    if (!Drawn() && !aborted_) Abort();
    painter_.end();
    // A dropped print to a file (PDF) leaves no file behind, blank or empty,
    // whether or not the printer took the abort.
    if (aborted_ && !printer_->outputFileName().isEmpty()) QFile::remove(printer_->outputFileName());
}

bool PrinterGraphics::IsActive() const { return painter_.isActive(); }

bool PrinterGraphics::NextPage() { return IsActive() && printer_->newPage(); }

void PrinterGraphics::Abort() {
    if (!painter_.isActive() || aborted_) return;
    aborted_ = true;
    (void)printer_->abort(); // a PDF printer may refuse: its file is removed when the job ends
}

} // namespace kavio
