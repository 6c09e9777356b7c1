// DictionaryFile: one dictionary kept in a file of its own: the line
// "!Format=[Dic]", one line end (LF), then the binary archive of the
// dictionary. The object reads its file when made, hands the dictionary to
// its owner by reference, and writes it back when asked. The pick-up lists
// keep their entries in such files. The file is its item: reading, writing
// and deleting go by the bytes of its path (ItemFile).
//
// Saving is atomic. A file that exists but could not be read, is not in this
// format, or whose archive is damaged or not a dictionary, is never written
// over: Save refuses (and logs) until the object is pointed at another file
// or the file is deleted through it. One thread at a time.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio {

class DictionaryFile {
public:
    // An empty dictionary bound to the file (may be nil), then Load. A
    // damaged archive raises what the archive reader raises
    // (OutOfBoundsException).
    explicit DictionaryFile(const FolderItem& file);
    virtual ~DictionaryFile() = default;

    // Writes the dictionary to the file. True when nothing was written (no
    // file, a refused or failed write); False when the file was written.
    virtual bool Save();
    // Reads the file into a new dictionary. True when nothing was read (no
    // file, unreadable, another format, not a dictionary); False when read.
    // A damaged archive raises; the dictionary is then empty.
    virtual bool Load();
    // The value under the key; raises KeyNotFoundException for an absent one.
    virtual Variant Get(const Variant& key);
    virtual void Set(const Variant& key, const Variant& value);
    // The dictionary itself: what the caller changes in it is what the next
    // Save writes.
    virtual DictionaryRef GetDictionary();
    // Deletes the file from the disk; the dictionary and the file name stay,
    // so a later Save writes the file again.
    virtual void Delete();
    FolderItem File() const { return saveFile_; }
    void SetFile(const FolderItem& file) { saveFile_ = file; }

    // Whether Save refuses to write over the bound file because it could not
    // be read.
    bool IsProtected() const { return !protectedFile_.IsNull() && protectedFile_ == saveFile_; }
    // Whether the last Load found no file there (or had none to read).
    bool WasMissing() const { return missing_; }

    // The dictionary held in a file's bytes. nullptr when the bytes are not in
    // this format or the archive is not a dictionary; raises
    // OutOfBoundsException for a damaged archive.
    static DictionaryRef ParseFileContents(const QByteArray& contents);
    // The bytes Save writes for a dictionary.
    static QByteArray FileContents(const DictionaryRef& dictionary);

protected:
    DictionaryRef dic_;

private:
    FolderItem saveFile_;
    FolderItem protectedFile_; // a file that must not be written over
    bool missing_ = true;
};

} // namespace kavio
