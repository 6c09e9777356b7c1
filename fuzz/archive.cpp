// deps: kavio_core kavio_messages kavio_runtime
// Feeds arbitrary bytes to the archive reader. Malformed input must end in
// OutOfBoundsException (or another runtime exception of a restored object) or
// a Nil result, never a crash or a hang; what is read must write and read back
// to the same bytes.
#include "core/archive/ArchiveLog.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "runtime/RuntimeException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kavio;

namespace {

// A registered class whose archive is itself a dictionary archive, so that
// object records nest through InitWithArchive as real settings do.
class FuzzHolder : public Object, public Archivable {
public:
    DictionaryRef content = Dictionary::Create();
    QString FullTypeName() const override { return QStringLiteral("Fuzz.Holder"); }
    QByteArray Archive() const override { return DictionaryServices::Dictionary_Description(content); }
    void InitWithArchive(const QByteArray& archive) override {
        content = DictionaryServices::Dictionary_InitDictWithArchive(archive);
        if (!content) content = Dictionary::Create();
    }
};

// A numbered class with a plain-text archive.
class FuzzItem : public Object, public Archivable {
public:
    QByteArray text;
    QString FullTypeName() const override { return QStringLiteral("Fuzz.Item"); }
    QByteArray Archive() const override { return text; }
    void InitWithArchive(const QByteArray& archive) override { text = archive; }
};

bool Setup() {
    // Malformed input logs a line per unknown record; the system log would
    // make every run slow.
    ErrMng::SetSyslogSink([](int, const QString&) {});
    ArchiveLog::SetListener(nullptr);
    ArchiveService::RegisterClass<FuzzHolder>(32767, QStringLiteral("Fuzz.Holder"));
    ArchiveService::RegisterClass<FuzzItem>(1006, QStringLiteral("Fuzz.Item"));
    return true;
}

DictionaryRef Read(const QByteArray& bytes, bool& failed) {
    failed = false;
    try {
        return DictionaryServices::Dictionary_InitDictWithArchive(bytes);
    } catch (const RuntimeException&) {
        failed = true;
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    bool failed = false;
    const DictionaryRef first = Read(input, failed);
    // The body reader on its own.
    try {
        (void)DictionaryServices::InitAParmWithArchive(input);
    } catch (const RuntimeException&) {
    }
    if (!first) return 0;

    // Whatever was read writes, and the written form is stable.
    const QByteArray once = DictionaryServices::Dictionary_Description(first);
    const DictionaryRef second = Read(once, failed);
    if (failed || !second) std::abort();
    const QByteArray twice = DictionaryServices::Dictionary_Description(second);
    if (once != twice) std::abort();
    return 0;
}
