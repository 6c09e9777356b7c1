// deps: kavio_core
// The dictionary-file reader on arbitrary bytes: a damaged file gives an
// error, never a crash; what it read writes back into a file that reads the
// same.
#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/prefs/DictionaryFile.h"
#include "runtime/RuntimeException.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Records of unknown kinds are logged; keep them out of the system log.
    static const bool quiet = (kavio::ErrMng::SetSyslogSink([](int, const QString&) {}), true);
    (void)quiet;
    kavio::DictionaryRef read;
    try {
        read = kavio::DictionaryFile::ParseFileContents(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const kavio::RuntimeException&) {
        return 0;
    }
    if (!read) return 0;
    const QByteArray written = kavio::DictionaryFile::FileContents(read);
    const kavio::DictionaryRef again = kavio::DictionaryFile::ParseFileContents(written);
    if (!again || kavio::DictionaryFile::FileContents(again) != written) std::abort();
    return 0;
}
