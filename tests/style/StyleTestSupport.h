// Fixtures of the theme tests: theme folders written into a temporary folder
// (style documents, pattern and frame folders, small pictures), readable
// failure messages, and the error lines written to the system log.
#pragma once

#include "support/Pixels.h"
#include "support/QtPrinters.h"
#include "support/SyslogCapture.h"

#include "core/errors/ErrMng.h"
#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <ostream>


namespace kavio {
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.r).arg(c.g).arg(c.b).arg(c.a).toStdString();
}
} // namespace kavio

namespace kavio::test {

inline Color Rgb(int r, int g, int b) { return Color{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// A colour as the same opaque Color of a QRgb (unpremultiplied).
inline Color PixelAt(const QImage& image, int x, int y) {
    return Color::FromQColor(QColor::fromRgba(image.pixel(x, y)));
}

// A folder of themes in a temporary folder.
class ThemeFolder {
public:
    ThemeFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    FolderItem Item(const QString& relative) const { return FolderItem(Path(relative)); }

    // Writes a text file (folders made as needed).
    void WriteText(const QString& relative, const QString& text) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // A plain-text settings document: the format line, the name and the
    // compatibility version (none for -1), then the lines.
    void WriteDoc(const QString& relative, const QString& name, const QStringList& lines,
                  int compVersion = -1) const {
        QStringList all{QStringLiteral("!Format=[PlanePrefs]"), QStringLiteral("!DocumentName=[%1]").arg(name)};
        if (compVersion >= 0) all << QStringLiteral("!CompVersion=[%1]").arg(compVersion);
        all << lines;
        WriteText(relative, all.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // "<theme>/style.ppref" with the entries.
    void WriteStyle(const QString& theme, const QStringList& entries, int compVersion = -1) const {
        WriteDoc(theme + QStringLiteral("/style.ppref"), QStringLiteral("Class:KavioStyle"), entries, compVersion);
    }
    FolderItem StyleFile(const QString& theme) const { return Item(theme + QStringLiteral("/style.ppref")); }

    void WritePng(const QString& relative, const QImage& image) const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }

private:
    QTemporaryDir dir_;
};

// A grey picture: black (opaque) where `opaque` is true.
template <class F>
QImage Mask(int w, int h, F opaque) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, opaque(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace kavio::test
