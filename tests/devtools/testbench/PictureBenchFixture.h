// What the picture-bench tests share: picture files made in a temporary
// folder, a chooser answering with a given file, and a widget's grab as an
// image.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/OpenDialog.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace kavio::test {

class PictureBenchFiles {
public:
    // A PNG of one colour; an empty path when it could not be written
    // (recorded as a test failure).
    QString Picture(const QString& name, int w, int h, QColor colour) const {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir_.filePath(name);
        if (!image.save(path, "PNG")) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
        return path;
    }
    // A file that is no picture.
    QString Text(const QString& name) const {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a picture\n") < 0) ADD_FAILURE() << "cannot write";
        return path;
    }

private:
    QTemporaryDir dir_;
};

// The chooser answers with this file; an empty path answers Cancel.
inline OpenDialog::ScopedRunner ChooseFile(const QString& path) {
    return OpenDialog::ScopedRunner([path](const OpenDialog& dialog) {
        EXPECT_TRUE(dialog.Filter.isEmpty()) << "no file-type filter";
        return path.isEmpty() ? FolderItem() : FolderItem(path);
    });
}

inline QImage GrabOf(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace kavio::test
