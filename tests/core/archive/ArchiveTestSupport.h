// Log capture and small archivable classes for the archive tests.
#pragma once

#include "core/archive/ArchiveLog.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/archive/StreamMemoryBlock.h"

#include <QtCore/QStringList>
#include <mutex>

namespace kavio::archive_test {

// Collects the archive code's log lines as "sender|message" while alive.
class LogCapture {
public:
    LogCapture() {
        ArchiveLog::SetListener([this](const QString& sender, const QString& message) {
            std::lock_guard lock(mutex_);
            lines_ << sender + QLatin1Char('|') + message;
        });
    }
    ~LogCapture() { ArchiveLog::SetListener(nullptr); }
    QStringList Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

// A settings-like object stored by type name: a tagged dictionary.
class Note : public Object, public Archivable {
public:
    QString text;
    int64_t count = 0;
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Note"); }
    QByteArray Archive() const override {
        auto d = DictionaryServices::CreateSignedDict(*this);
        d->SetValue("Text", text);
        d->SetValue("Count", count);
        return DictionaryServices::Dictionary_Description(d);
    }
    void InitWithArchive(const QByteArray& archive) override {
        auto d = DictionaryServices::InitSignedDictWithArchive(*this, archive);
        text = d->Lookup("Text", "").StringValue();
        count = d->Lookup("Count", 0).IntegerValue();
    }
};

// A numbered class whose archive is plain text (as file items store a path).
class Folder : public Object, public Archivable {
public:
    QString path;
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Folder"); }
    QByteArray Archive() const override { return path.toUtf8(); }
    void InitWithArchive(const QByteArray& archive) override { path = QString::fromUtf8(archive); }
};
class TrashFolder : public Folder {
public:
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.TrashFolder"); }
};
// Subclasses nobody registered: stored under their base's number.
class SubFolder : public Folder {
public:
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.SubFolder"); }
};
class SubTrashFolder : public TrashFolder {
public:
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.SubTrashFolder"); }
};

// A numbered task-like class with settings in a dictionary.
class Rotate : public Object, public Archivable {
public:
    double angle = 0;
    bool smooth = false;
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Rotate"); }
    QByteArray Archive() const override {
        auto d = Dictionary::Create();
        d->SetValue("ParamAngle", angle);
        d->SetValue("ParamSmooth", smooth);
        return DictionaryServices::Dictionary_Description(d);
    }
    void InitWithArchive(const QByteArray& archive) override {
        auto d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
        if (!d) return;
        angle = d->Lookup("ParamAngle", 0.0).DoubleValue();
        smooth = d->Lookup("ParamSmooth", false).BooleanValue();
    }
};

// Archivable, but never registered.
class Stranger : public Object, public Archivable {
public:
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Stranger"); }
    QByteArray Archive() const override { return "x"; }
    void InitWithArchive(const QByteArray&) override {}
};

// Not archivable at all.
class Plain : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Plain"); }
};

// An object that holds a dictionary and archives it: used to build nesting
// and cycles through objects.
class Holder : public Object, public Archivable {
public:
    DictionaryRef content = Dictionary::Create();
    QString FullTypeName() const override { return QStringLiteral("ArchiveTest.Holder"); }
    QByteArray Archive() const override { return DictionaryServices::Dictionary_Description(content); }
    void InitWithArchive(const QByteArray& archive) override {
        content = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    }
};

inline void RegisterTestClasses() {
    ArchiveService::RegisterClass<Note>(32767, QStringLiteral("ArchiveTest.Note"));
    ArchiveService::RegisterClass<Folder>(1000, QStringLiteral("ArchiveTest.Folder"));
    ArchiveService::RegisterClass<TrashFolder>(1003, QStringLiteral("ArchiveTest.TrashFolder"));
    ArchiveService::RegisterClass<Rotate>(2005, QStringLiteral("ArchiveTest.Rotate"));
    ArchiveService::RegisterClass<Holder>(32767, QStringLiteral("ArchiveTest.Holder"));
}

} // namespace kavio::archive_test
