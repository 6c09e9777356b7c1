// Fixture of the thumbnail-grid tests: a folder of N real files
// ("IMG_0001.jpg"...) whose objects are cells' FakeFiles, each with a
// preview of its own colour, and a panel over it. With the fixture's theme a
// cell needs at least 94 x 105 points (icon size 80, text size 12).
#pragma once

#include "../CellFixture.h"

#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "model/KavioFolder.h"
#include "support/DevLogCapture.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <memory>
#include <vector>

namespace kavio::test {

// A file that counts how often its pictures were released.
class GridFile : public FakeFile {
public:
    using FakeFile::FakeFile;
    void ReleaseImg() override {
        ++released;
        FakeFile::ReleaseImg();
    }
    int released = 0;
};

inline QColor ItemColour(int n) { return QColor::fromHsv((n * 37) % 360, 255, 200); }

class GridFixture : public CellFixture {
protected:
    static constexpr int kMinW = 94;
    static constexpr int kMinH = 105;

    void SetUp() override {
        CellFixture::SetUp();
        KavioFileView::RegisterFactory();
    }

    // A folder "name" holding `count` files named by `names` (default
    // IMG_0001.jpg...), in that order, each with a preview of ItemColour(n).
    KavioFolderRef MakeFolder(int count, const QString& name = QStringLiteral("pics"),
                              std::function<QString(int)> names = nullptr) {
        QDir().mkpath(Path(name));
        KavioFolder::Contents contents;
        files.clear();
        for (int n = 1; n <= count; ++n) {
            const QString file = names ? names(n) : QStringLiteral("IMG_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
            const QString path = Path(name + QLatin1Char('/') + file);
            test::WriteAll(path);
            auto item = KavioFile::Make<GridFile>(FolderItem(path));
            item->name = file;
            item->preview = SolidPicture(200, 200, ItemColour(n));
            files.push_back(item);
            contents.push_back(item);
        }
        const KavioFolderRef folder = KavioFolder::New(FolderItem(Path(name)), nullptr, true);
        folder->SetContents(std::move(contents), false);
        return folder;
    }

    std::unique_ptr<KavioFileViewPanel> MakePanel(int width, int height) {
        auto panel = std::make_unique<KavioFileViewPanel>();
        panel->resize(width, height);
        return panel;
    }

    // The panel painted into a picture (a full paint).
    static QImage Paint(KavioFileViewPanel& panel) { return panel.grab().toImage(); }

    // True when the colour shows somewhere inside the rectangle.
    static bool Shows(const QImage& image, const QRect& r, const QColor& colour) {
        for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
            for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
                if (NearWithAlpha(image.pixelColor(x, y), colour, 8)) return true;
        return false;
    }

    static QRect CellOf(const KavioFileView& view) {
        return QRect(int(view.Left), int(view.Top), int(view.Width), int(view.Height));
    }

    std::vector<std::shared_ptr<GridFile>> files;
};

} // namespace kavio::test
