/*
 * Builds names and texts that look like markup and detects whether a widget treated them as such.
 * The constructor saves a picture in one colour and takes over file: URLs; the texts refer to that
 * picture. MarkDrawn then looks for the colour in a grab of the widget, and ClickEverywhere sends
 * clicks whose opened links arrive in Open.
 */
#include "support/HostileText.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace kavio::test {

namespace {

const QRgb kMarkColour = qRgb(255, 0, 255);

QString Entities(const QString& path) { return QString(path).replace(QLatin1Char('/'), QLatin1String("&#x2F;")); }

} // namespace

// mark_ is built from dir_, so dir_ must stay declared before it.
HostileText::HostileText() : mark_(dir_.filePath(QStringLiteral("mark.png"))) {
    QImage mark(48, 48, QImage::Format_RGB32);
    mark.fill(kMarkColour);
    mark.save(mark_);
    // Qt finds the method by its name at run time, so Open must remain a slot with this spelling.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
}

// The handler is global to the process; left set, it would point at a destroyed object.
HostileText::~HostileText() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

QString HostileText::PictureName() const { return QStringLiteral("<img src=") + Entities(mark_) + QStringLiteral(">x.jpg"); }

QString HostileText::LinkName() const {
    return QStringLiteral("<a href=file:") + Entities(mark_) + QStringLiteral("><h1>CLICK HERE.jpg");
}

QList<HostileText::Case> HostileText::Cases() const {
    return {
        {"a name that draws a picture", PictureName()},
        {"a name that is a link", LinkName()},
        {"a script's bold text", QStringLiteral("<b>x</b>")},
        {"an entity", QStringLiteral("Tom &amp; Jerry <i>2</i>.jpg")},
        {"tags on two lines", QStringLiteral("<table><tr><td>\nbig</td></tr></table>")},
    };
}

bool HostileText::MarkDrawn(QWidget* widget) const {
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int marked = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) marked += (line[x] & 0xFFFFFF) == (kMarkColour & 0xFFFFFF);
    }
    // The whole mark is 48 × 48 = 2304 pixels, so 100 still catches one that is partly cut off.
    return marked >= 100;
}

void HostileText::ClickEverywhere(QWidget* widget) const {
    QList<QLabel*> labels = widget->findChildren<QLabel*>();
    // findChildren leaves out the widget itself, which may be a label.
    if (auto* self = qobject_cast<QLabel*>(widget)) labels.prepend(self);
    for (QLabel* label : labels) {
        if (!label->isVisible()) continue;
        for (int y = 2; y < label->height(); y += 8)
            for (int x = 2; x < label->width(); x += 8) QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y), 1);
    }
    QApplication::processEvents();
}

void HostileText::Open(const QUrl& url) { opened_ << url; }

} // namespace kavio::test
