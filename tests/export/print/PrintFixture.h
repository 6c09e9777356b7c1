// Printing to PDF files for the tests: scripted page setup and print
// dialogs that point the printer at a temporary PDF with a page size, no
// margins and a page range; and readers of the result (page count, text and
// page pictures through poppler's tools).
#pragma once

#include "export/print/kavioPrintingMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

namespace kavio::print_test {

class PdfDialogs : public PrintDialogs {
public:
    explicit PdfDialogs(QString path) : path(std::move(path)) {}
    bool PageSetup(QPrinter& printer) override {
        ++setups;
        if (confirmSetup) Shape(printer);
        return confirmSetup;
    }
    bool Print(QPrinter& printer) override {
        ++prints;
        if (!confirmPrint) return false;
        Shape(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFromTo(from, to);
        return true;
    }
    void Shape(QPrinter& printer) const {
        printer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageOrientation(orientation);
        printer.setPageMargins(margins, QPageLayout::Point);
    }

    QString path;
    QSizeF page{600, 800}; // as in portrait
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{0, 0, 0, 0};
    int from = 0, to = 0;
    bool confirmSetup = true;
    bool confirmPrint = true;
    int setups = 0, prints = 0;
};

// Installs the dialogs for the test's lifetime; the shared setup starts empty.
class ScopedPdfPrinting {
    QTemporaryDir dir_; // first: the dialogs' file lies in it

public:
    ScopedPdfPrinting() : dialogs(std::make_shared<PdfDialogs>(dir_.filePath(QStringLiteral("out.pdf")))) {
        kavioPrintingMng::ResetForTesting();
        kavioPrintingMng::SetDialogs(dialogs);
    }
    ~ScopedPdfPrinting() { kavioPrintingMng::ResetForTesting(); }
    QString Pdf() const { return dialogs->path; }
    std::shared_ptr<PdfDialogs> dialogs;
};

inline bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Pages of the PDF (0 when there is none).
inline int PdfPages(const QString& path) {
    const QByteArray pdf = test::ReadAll(path);
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?![s\w]))"));
    return int(QString::fromLatin1(pdf).count(page));
}

// The text of the PDF's pages, one text per page.
inline QStringList PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x0C));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Page n (1-based) rendered at 72 dpi.
inline QImage PdfPageImage(const QString& path, int n) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                         QString::number(n), QStringLiteral("-singlefile"), path, prefix});
    p.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace kavio::print_test
