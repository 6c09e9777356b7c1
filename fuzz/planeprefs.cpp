// deps: kavio_core
// The plain-text settings document reader on arbitrary bytes: never crashes,
// and what it read writes back into a document that reads the same name,
// version and keys.
#include "core/errors/ErrMng.h"
#include "core/prefs/PlanePrefs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unknown header tags are logged; keep them out of the system log.
    static const bool quiet = (kavio::ErrMng::SetSyslogSink([](int, const QString&) {}), true);
    (void)quiet;
    kavio::PlanePrefs doc;
    doc.ReadDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    kavio::PlanePrefs again;
    again.ReadDocument(doc.Description());
    if (doc.Name().isEmpty() && doc.Count() == 0 && doc.Version() == 0) return 0;
    if (again.Name() != doc.Name() || again.Version() != doc.Version() || again.Count() != doc.Count()) std::abort();
    for (int64_t i = 0; i < doc.Count(); ++i) {
        if (again.GetKeyAtIndex(i) != doc.GetKeyAtIndex(i)) std::abort();
    }
    return 0;
}
