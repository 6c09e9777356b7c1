// PlanePrefs: a settings document in plain text that people read and edit
// (".ppref"): a format line, header tags with the document's name and
// version, comment lines, and one "key=[value]" line per setting. Every value
// is a text. Themes, picture frames, graphics plug-ins and toolbar scripts
// ship their settings in this form. The document's file is its item: read
// and written by the bytes of its path.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

namespace kavio {

class PlanePrefs {
public:
    // An empty document without a file.
    PlanePrefs();
    // Makes the document and reads the file. A missing or unreadable file,
    // or one whose first line is not the format line, leaves the document
    // empty (empty name, versions 0).
    explicit PlanePrefs(const FolderItem& file);

    // Reads a whole document from its bytes into this object (what the file
    // constructor does with the file's content). Any input is safe.
    void ReadDocument(const QByteArray& bytes);

    // The document name from "!DocumentName", by convention "Class:" and the
    // reading type's name.
    QString Name() const { return name_; }
    void SetName(const QString& name); // refuses a line break (InvalidArgumentException)
    int64_t Version() const { return version_; }
    void SetVersion(int64_t version) { version_ = version; }
    // The compatible version ("!CompVersion"); the document's version when a
    // read document gives none.
    int64_t CompVersion() const { return compVersion_; }
    void SetCompVersion(int64_t version) { compVersion_ = version; }
    // The document's file; nil for a document without one.
    FolderItem PrefFile() const { return prefFile_; }
    void SetPrefFile(const FolderItem& file) { prefFile_ = file; }

    // Stores the value under the key in memory; the value comes first. A key
    // or value holding a line break (CR or LF) would break the document's
    // lines, so it is refused with InvalidArgumentException.
    void SetPrefWithKey(const QString& value, const QString& key);
    // The value under the key; empty when absent.
    QString GetPrefForKey(const QString& key) const;
    bool HasKey(const QString& key) const;
    int64_t Count() const;
    // The key at the index (0 to Count() - 1); empty outside.
    QString GetKeyAtIndex(int64_t index) const;
    // Drops every setting; name, versions and file stay.
    void DeleteAll();

    // The document's text as Save writes it.
    QByteArray Description() const;
    // Writes the document to PrefFile atomically. False when there is no file
    // or it could not be written (the old file is then unchanged).
    bool Save() const;

private:
    QString name_;
    int64_t version_ = 0;
    DictionaryRef prefDict_;
    FolderItem prefFile_;
    int64_t compVersion_ = 0;
};

} // namespace kavio
