// FileType: the runtime's description of a kind of file (name, extensions,
// Mac type and creator, MIME type, type identifier), and the registry through
// which drop targets and file dialogs resolve a type by its name.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

namespace kavio {

class FileType : public std::enable_shared_from_this<FileType> {
public:
    ~FileType();

    QString Name() const { return name_; }
    // Extensions with their leading period, separated by ";" (".jpeg;.jpg").
    QString Extensions() const { return extensions_; }
    QString MacType() const { return macType_; }
    QString MacCreator() const { return macCreator_; }
    QString MimeType() const { return mimeType_; }
    bool Imported() const { return imported_; }
    QString ConformsTo() const { return conformsTo_; }
    QString UTI() const { return uti_; }

    // Changing a property of a registered type withdraws its registration
    // until it is turned into text again.
    void SetName(const QString& v);
    void SetExtensions(const QString& v);
    void SetMacType(const QString& v);
    void SetMacCreator(const QString& v);
    void SetMimeType(const QString& v);
    void SetImported(bool v);
    void SetConformsTo(const QString& v);
    void SetUTI(const QString& v);

    // The extensions as a list, lower case, without periods ("jpeg", "jpg").
    QStringList ExtensionList() const;
    // Whether a file name ends in one of the extensions (case ignored).
    bool MatchesFileName(const QString& fileName) const;

    // Registers the type with the registry (once) and gives its name.
    QString ToString();
    bool IsRegistered() const;

    static std::shared_ptr<FileType> Create() { return std::shared_ptr<FileType>(new FileType()); }
    // A type the program declares itself: the properties set in this order,
    // the MIME type and conformance empty, Imported true. Not registered yet.
    static std::shared_ptr<FileType> CreateImported(const QString& name, const QString& extensions,
                                                    const QString& macType, const QString& macCreator,
                                                    const QString& uti = QString());

private:
    FileType() = default;
    void Withdraw();

    QString name_, extensions_, macType_, macCreator_, mimeType_, conformsTo_, uti_;
    bool imported_ = false;
};
using FileTypeRef = std::shared_ptr<FileType>;

namespace FileTypeRegistry {
// Every registered type of that name (case ignored), in registration order.
std::vector<FileTypeRef> Lookup(const QString& name);
// Every registered type, in registration order.
std::vector<FileTypeRef> All();
// The Qt name filters of a chooser's filter text (registered type names
// joined by ";"): "image/png (*.png)" for each registered type named in it,
// in its order, with every extension the types of that name hold, those
// all of them hold first, `first` (an extension, case ignored) before them
// where it is one of them; types without extensions and names not registered
// are left out.
QStringList NameFilters(const QString& filter, const QString& first = QString());
} // namespace FileTypeRegistry

} // namespace kavio
