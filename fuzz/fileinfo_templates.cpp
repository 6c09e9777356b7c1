// deps: kavio_fileinfo
// File-information templates on arbitrary input. The first byte picks what
// the rest is: a template a user wrote (compiled, then run), a coded text
// as it may stand in the preferences file, or the body of a coded text
// behind a valid header. A compiled template either has a message and no
// coded text, or a coded text whose fields agree (header, lengths, a code
// part of whole ASCII words); any coded text runs without crashing, twice
// (the sequence number carries over), and on the nil item.
#include "fileinfo/KavioScriptFInfo.h"
#include "fileinfo/KavioScriptFInfoCodeReader.h"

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

const kavio::FolderItem& TheFile() {
    static QTemporaryDir dir;
    static const kavio::FolderItem file = [] {
        const QByteArray path = QFile::encodeName(dir.path()) + "/写真 01.jpg";
        const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ftruncate(fd, 2048) != 0) std::abort();
        close(fd);
        return kavio::FolderItem::FromNativeBytes(path);
    }();
    return file;
}

void CheckCoded(const QByteArray& coded) {
    if (!coded.startsWith("KSCR0100TEXTFINF") || coded.size() < 24) std::abort();
    const int total = coded.mid(16, 4).toInt(), code = coded.mid(20, 4).toInt();
    if (total != coded.size() - 16 || code % 4 != 0 || code > total - 8) std::abort();
    for (const char c : coded.mid(24, code)) {
        if (static_cast<unsigned char>(c) > 0x7F) std::abort();
    }
}

void RunCoded(const QByteArray& coded) {
    kavio::KavioScriptFInfo info(coded);
    (void)info.GetFInfoOf(TheFile());
    (void)info.GetFInfoOf(TheFile());
    (void)info.GetFInfoOf(kavio::FolderItem());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const kavio::KavioScriptFInfoCodeReader reader(QString::fromUtf8(rest));
        const QByteArray coded = reader.GetInterpretedSourceAsText();
        if (reader.GetErrorString().isEmpty() == coded.isEmpty()) std::abort();
        if (!coded.isEmpty()) {
            CheckCoded(coded);
            RunCoded(coded);
        }
        break;
    }
    case 1:
        RunCoded(rest);
        break;
    default:
        RunCoded("KSCR0100TEXTFINF" + rest);
        break;
    }
    return 0;
}
