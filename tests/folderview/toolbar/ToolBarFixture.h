// Fixture of the toolbar tests: a temporary home with folders to point items
// at, a toolbar folder, a test style for "app.folderView.tool" in plain
// colours, and a bar widget that keeps what the store hands it.
#pragma once

#include "folderview/toolbar/ToolBarDB.h"
#include "folderview/toolbar/ToolBarViewIF.h"
#include "model/KavioFolder.h"
#include "platform/files/AliasMng.h"
#include "style/KavioStyleMng.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kavio::test {

// The test style's colours.
inline const QColor kFill(0, 200, 0);
inline const QColor kSelect(255, 0, 0);
inline const QColor kText(0, 0, 255);

// A bar: a widget that keeps the picture handed to it, or, in direct mode,
// paints itself through the store.
class TestBar : public QWidget, public ToolBarViewIF {
public:
    explicit TestBar(int w = 400, int h = 52) { resize(w, h); }

    QWidget* BarWidget() override { return this; }
    bool PlotDirect() const override { return direct; }
    int64_t MarginLeft() const override { return left; }
    int64_t MarginRight() const override { return right; }
    void SetImg(const Picture& picture) override {
        img = picture;
        ++setImgCalls;
    }

    // What the bar shows now.
    QImage Shown() {
        if (direct) return grab().toImage().convertToFormat(QImage::Format_RGB32);
        return img ? img->Image().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    ToolBarDB* db = nullptr;
    bool direct = false;
    int64_t left = 0;
    int64_t right = 0;
    Picture img;
    int setImgCalls = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        if (direct && db) db->UpdatePlot(g, left, right);
        else if (img) g.drawImage(0, 0, img->Image());
    }
};

class ToolBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KavioStyleMng::ResetForTesting();
        const QString style = xdg_.Root() + QStringLiteral("/style/style.ppref");
        ASSERT_TRUE(WriteAll(style, "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n"
                                    "app.folderView.tool.*fillColor=[&c00C800]\n"
                                    "app.folderView.tool.*selectColor=[&cFF0000]\n"
                                    "app.folderView.tool.*textColor=[&c0000FF]\n"
                                    "app.folderView.tool.*textSize=[11]\n"));
        ASSERT_TRUE(KavioStyleMng::LoadStyle(FolderItem(style)));
        ASSERT_TRUE(QDir().mkpath(Data()));
    }
    void TearDown() override { KavioStyleMng::ResetForTesting(); }

    QString Home() const { return xdg_.Root() + QStringLiteral("/home"); }
    QString Data() const { return xdg_.Root() + QStringLiteral("/toolbar"); }
    FolderItem DataItem(const QString& name) const { return FolderItem(Data() + QLatin1Char('/') + name); }

    // A folder below the home folder (made with its parents).
    FolderItem Target(const QString& rel) const {
        const QString path = Home() + QLatin1Char('/') + rel;
        QDir().mkpath(path);
        return FolderItem(path);
    }
    // An entry file holding the bookmark of the item.
    void Entry(const QString& name, const FolderItem& target) const {
        ASSERT_TRUE(WriteAll(Data() + QLatin1Char('/') + name, AliasMng::CreateAlias(target)));
    }

    ToolBarDBRef Store() const {
        return std::make_shared<ToolBarDB>(KavioFolder::New(FolderItem(Data())), QStringLiteral("app.folderView.tool"));
    }
    // A store on entries "000A.alias", "001B.alias", ... for folders of those names.
    ToolBarDBRef StoreOf(const QStringList& names) const {
        for (int i = 0; i < names.size(); ++i) Entry(ToolBarDB::EntryName(i, names[i].toUtf8()), Target(names[i]));
        return Store();
    }

    // Waits until the store has added what its workers found.
    static void Settle(const ToolBarDB& db) { EXPECT_TRUE(WaitUntil([&] { return db.Settled(); })); }

    // The entry files on disk, by name.
    QStringList EntryNames() const { return QDir(Data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name); }
    // The items' names as the bar shows them, in bar order.
    static QStringList Labels(const ToolBarDB& db) {
        QStringList out;
        for (const ToolBarItemRef& item : db.Items) out << item->GetKFItem()->DisplayName();
        return out;
    }
    static QList<int64_t> Lefts(const ToolBarDB& db) {
        QList<int64_t> out;
        for (const ToolBarItemRef& item : db.Items) out << item->Left;
        return out;
    }

    ScopedXdgHome xdg_;
};

} // namespace kavio::test
