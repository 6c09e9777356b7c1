// Shared pieces of the viewer-status tests: a made-up status kind that
// archives as its name, an independent writer of archive records for golden
// bytes, and a fixture with a temporary home, one 1440 x 877 screen and the
// class-wide defaults at their start values.
#pragma once

#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"
#include "viewers/status/ItemStatus.h"
#include "viewers/status/ViewerStatus.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

namespace kavio::status_test {

// A status that is its name: it archives as the name's bytes and restores
// the name from them.
class NamedStatus : public ItemStatus {
public:
    explicit NamedStatus(QString name) : name(std::move(name)) {}
    QString name;
    QString info;
    Picture thumbnail;
    QString FullTypeName() const override { return QStringLiteral("NamedStatus"); }
    QString GetDebugString() const override { return QStringLiteral("<") + name + QLatin1Char('>'); }
    Picture GetThumbnail() const override { return thumbnail; }
    void InitAppearance(const ItemStatusRef&) override {}
    void SetThumbnail(const Picture& picture) override { thumbnail = picture; }
    void ToDefault() override {}
    QString GetDisplayName() const override { return name; }
    QString GetInfoText() const override { return info; }
    QByteArray Archive() const override { return name.toUtf8(); }
    void InitWithArchive(const QByteArray& archive) override { name = QString::fromUtf8(archive); }
};

// Names its statuses A, B, C, ... in the order it makes them.
class LetterProvider : public ItemStatusProvider {
public:
    ItemStatusRef NewStatus() const override {
        return std::make_shared<NamedStatus>(QString(QChar('A' + made_++)));
    }

private:
    mutable int made_ = 0;
};

inline QString NameOf(const ItemStatusRef& status) {
    return status ? std::static_pointer_cast<NamedStatus>(status)->name : QStringLiteral("nil");
}

// --- archive records, written here independently of the archive's own code
inline QByteArray Rec(int type, const QByteArray& payload) {
    QByteArray out(6, '\0');
    qToLittleEndian<quint32>(quint32(6 + payload.size()), out.data());
    qToLittleEndian<quint16>(quint16(type), out.data() + 4);
    return out + payload;
}
inline QByteArray S(const QByteArray& text) { return Rec(8, text); }
inline QByteArray I(int64_t v) {
    QByteArray p(8, '\0');
    qToLittleEndian<qint64>(v, p.data());
    return Rec(2, p);
}
inline QByteArray D(double v) {
    QByteArray p(8, '\0');
    qToLittleEndian<double>(v, p.data());
    return Rec(5, p);
}
inline QByteArray B(bool v) { return Rec(11, QByteArray(1, v ? '\1' : '\0')); }
inline QByteArray Dict(const QByteArray& body) { return Rec(900, body); }

class StatusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ModelClasses::RegisterArchiveClasses();
        ViewerStatus::ResetDefaults();
        ViewerWindowStatus::ResetDefaults();
    }
    void TearDown() override {
        ViewerStatus::ResetDefaults();
        ViewerWindowStatus::ResetDefaults();
    }

    // A folder below the temporary home holding the named files.
    FolderItem MakeFolder(const QString& name, const QStringList& files = {}) {
        const QString path = xdg_.Root() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        for (const QString& f : files) test::WriteAll(path + QLatin1Char('/') + f);
        return FolderItem(path);
    }

    test::ScopedXdgHome xdg_;
    test::ScopedScreens screens_;
};

} // namespace kavio::status_test
