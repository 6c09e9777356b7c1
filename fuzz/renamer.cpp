// deps: kavio_renamer_rules
// The rename rule language on arbitrary text, read as the script a user
// types: it compiles and runs on a file without crashing or running long. A
// compile error lies within the script (0 to its length in characters) and
// a type-3 one leaves no element; the name made is valid UTF-8 (the file's
// name is, and no element may cut a character apart); element errors carry
// a known type and position 0; running the statement again is safe.
#include "renamer/rules/RenamerStatement.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Checker : kavio::RenamerErrorReportable {
    void ReportError(const kavio::RenamerErrorRef& error) override {
        if (!error || error->Type() < 0 || error->Type() > 3 || error->Position() != 0) std::abort();
    }
};

// A file to rename: digits, letters of both cases, Japanese, an extension.
const kavio::FolderItem& TheFile() {
    static QTemporaryDir dir;
    static const kavio::FolderItem file = [] {
        const QByteArray path = QFile::encodeName(dir.path()) + "/IMG_0012 写真 Ab.JPG";
        const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ftruncate(fd, 1536) != 0) std::abort();
        close(fd);
        return kavio::FolderItem::FromNativeBytes(path);
    }();
    return file;
}

bool ValidUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int64_t length = script.toUcs4().size();
    kavio::RenamerStatement statement(script);
    if (const kavio::RenamerErrorRef& error = statement.CompileErr) {
        if (error->Position() < 0 || error->Position() > length) std::abort();
        if (error->Type() != 2 && error->Type() != 3) std::abort();
        if (error->Type() == 3 && statement.ElementCount() != 0) std::abort();
    }
    Checker checker;
    // The file's facts as a worker reads them for the rules on size and
    // dates; a file never read has none.
    static const kavio::FileStat facts = TheFile().Stat();
    for (int round = 0; round < 2; ++round) {
        if (!ValidUtf8(statement.Execute(TheFile(), facts, &checker))) std::abort();
    }
    (void)statement.Execute(kavio::FolderItem(), kavio::FileStat(), nullptr);
    return 0;
}
