/*
 * Keeps the process-wide list of registered file types and turns type names into Qt filter
 * strings. A type enters the list when ToString is called and leaves it when a setter runs or the
 * type is destroyed, so a changed type stays unlisted until its next ToString. NameFilters
 * resolves each name through Lookup, which searches the snapshot made by All. One mutex guards the
 * list, but not the properties of the types themselves.
 */
#include "runtime/FileType.h"

#include <QtCore/QFileInfo>
#include <algorithm>
#include <mutex>
#include <utility>

namespace kavio {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<FileType>> types; // registration order
    // Needed beside the weak pointers because these have already expired when the destructor runs;
    // the address still finds the entry. Both vectors must change together, index for index.
    std::vector<const FileType*> keys;         // the same entries by address
};
// Never destroyed: file types held in other statics unregister while the
// process ends.
Registry& TheRegistry() {
    static Registry* r = new Registry;
    return *r;
}
} // namespace

FileType::~FileType() { Withdraw(); }

void FileType::Withdraw() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (size_t i = 0; i < r.keys.size(); ++i) {
        if (r.keys[i] == this) {
            r.keys.erase(r.keys.begin() + long(i));
            r.types.erase(r.types.begin() + long(i));
            return;
        }
    }
}

// Every setter withdraws first, even when the value stays the same. The next ToString appends the
// type at the end, so its place in the registration order is lost.
void FileType::SetName(const QString& v) { Withdraw(); name_ = v; }
void FileType::SetExtensions(const QString& v) { Withdraw(); extensions_ = v; }
void FileType::SetMacType(const QString& v) { Withdraw(); macType_ = v; }
void FileType::SetMacCreator(const QString& v) { Withdraw(); macCreator_ = v; }
void FileType::SetMimeType(const QString& v) { Withdraw(); mimeType_ = v; }
void FileType::SetImported(bool v) { Withdraw(); imported_ = v; }
void FileType::SetConformsTo(const QString& v) { Withdraw(); conformsTo_ = v; }
void FileType::SetUTI(const QString& v) { Withdraw(); uti_ = v; }

QStringList FileType::ExtensionList() const {
    QStringList out;
    for (QString e : extensions_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Blank parts and one leading period go: " .TIF; ;tiff" gives "tif" and "tiff".
        e = e.trimmed();
        if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
        if (!e.isEmpty()) out << e.toLower();
    }
    return out;
}

bool FileType::MatchesFileName(const QString& fileName) const {
    const QString name = QFileInfo(fileName).fileName().toLower();
    for (const QString& e : ExtensionList()) {
        // The added period keeps "tif" from matching "notif", while an extension with a period
        // inside, such as "ome.tif", still works.
        if (name.endsWith(QLatin1Char('.') + e)) return true;
    }
    return false;
}

QString FileType::ToString() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (std::find(r.keys.begin(), r.keys.end(), this) == r.keys.end()) {
        r.keys.push_back(this);
        // A weak pointer, so registration does not keep the type alive.
        r.types.push_back(weak_from_this());
    }
    return name_;
}

bool FileType::IsRegistered() const {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return std::find(r.keys.begin(), r.keys.end(), this) != r.keys.end();
}

std::shared_ptr<FileType> FileType::CreateImported(const QString& name, const QString& extensions,
                                                   const QString& macType, const QString& macCreator,
                                                   const QString& uti) {
    std::shared_ptr<FileType> t = Create();
    t->SetName(name);
    t->SetExtensions(extensions);
    t->SetMacType(macType);
    t->SetMacCreator(macCreator);
    t->SetMimeType(QString());
    t->SetImported(true);
    t->SetConformsTo(QString());
    t->SetUTI(uti);
    return t;
}

std::vector<FileTypeRef> FileTypeRegistry::Lookup(const QString& name) {
    std::vector<FileTypeRef> out;
    for (const FileTypeRef& t : All()) {
        if (t->Name().compare(name, Qt::CaseInsensitive) == 0) out.push_back(t);
    }
    return out;
}

std::vector<FileTypeRef> FileTypeRegistry::All() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<FileTypeRef> out;
    for (const auto& w : r.types) {
        // A type whose last reference is gone but whose destructor still waits for the mutex is
        // skipped here. The references collected outlive the lock, so no destructor runs Withdraw
        // while it is held.
        if (FileTypeRef t = w.lock()) out.push_back(t);
    }
    return out;
}

QStringList FileTypeRegistry::NameFilters(const QString& filter, const QString& first) {
    QStringList out;
    for (const QString& name : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Every extension of the types of that name, each once, those that
        // all of them hold first: a type registered twice, once with a rare
        // extension in front (".jfx;.tif;.tiff" beside ".tif;.tiff"), offers
        // its common ones first. The one asked for comes before them all.
        QStringList extensions;
        std::vector<int> holders;
        for (const FileTypeRef& type : Lookup(name))
            for (const QString& ext : type->ExtensionList()) {
                const qsizetype at = extensions.indexOf(ext);
                if (at >= 0) {
                    ++holders[size_t(at)];
                    continue;
                }
                extensions << ext;
                holders.push_back(1);
            }
        // Pairs compare the asked flag first, then the count; the stable sort keeps ties in the
        // order first met. With ".jfx;.tif;.tiff" and ".tif;.tiff" the counts are 1, 2, 2, giving
        // "*.tif *.tiff *.jfx"; asking for "jfx" (without a period) moves it to the front.
        const auto rank = [&](qsizetype i) {
            const bool asked = !first.isEmpty() && extensions[i].compare(first, Qt::CaseInsensitive) == 0;
            return std::pair(asked, holders[size_t(i)]);
        };
        std::vector<qsizetype> order(size_t(extensions.size()));
        for (size_t i = 0; i < order.size(); ++i) order[i] = qsizetype(i);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rank(a) > rank(b); });
        QStringList patterns;
        for (const qsizetype i : order) patterns << QStringLiteral("*.") + extensions[i];
        // The label uses the name as spelled in the filter text, not the registered spelling.
        if (!patterns.isEmpty()) out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

} // namespace kavio
