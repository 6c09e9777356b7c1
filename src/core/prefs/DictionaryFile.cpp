#include "core/prefs/DictionaryFile.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/ItemFile.h"
#include "runtime/RuntimeException.h"

#include <cerrno>

namespace kavio {

namespace {

const QByteArray kFormatLine = QByteArrayLiteral("!Format=[Dic]");

} // namespace

DictionaryFile::DictionaryFile(const FolderItem& file) : dic_(Dictionary::Create()), saveFile_(file) { Load(); }

DictionaryRef DictionaryFile::ParseFileContents(const QByteArray& contents) {
    // The format line ends at the first CR or LF; exactly one line end follows
    // it. The archive's first byte (the low byte of its length) may itself be
    // 10 or 13 and is never taken for part of the line end.
    qsizetype end = 0;
    while (end < contents.size() && contents[end] != '\r' && contents[end] != '\n') ++end;
    if (QString::fromUtf8(contents.left(end)).compare(QString::fromLatin1(kFormatLine), Qt::CaseInsensitive) != 0) {
        return nullptr;
    }
    if (end == contents.size()) return Dictionary::Create(); // the format line alone
    if (contents[end] == '\n') return DictionaryServices::Dictionary_InitDictWithArchive(contents.mid(end + 1));
    // A CR line end: CR LF, or a CR alone followed by an archive that begins
    // with 10. Our own files end the line with LF; for others, try both.
    if (end + 1 < contents.size() && contents[end + 1] == '\n') {
        try {
            if (DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(contents.mid(end + 2))) return d;
        } catch (const RuntimeException&) {
            // Not CR LF after all: read it as a CR alone below.
        }
    }
    return DictionaryServices::Dictionary_InitDictWithArchive(contents.mid(end + 1));
}

QByteArray DictionaryFile::FileContents(const DictionaryRef& dictionary) {
    return kFormatLine + '\n' + DictionaryServices::Dictionary_Description(dictionary);
}

bool DictionaryFile::Load() {
    dic_ = Dictionary::Create();
    if (protectedFile_ == saveFile_) protectedFile_ = FolderItem();
    missing_ = true;
    if (saveFile_.IsNull()) return true;
    QByteArray contents;
    const int e = ItemFile::Read(saveFile_, &contents);
    if (e == ENOENT) return true;
    missing_ = false;
    // From here the file is there: if it cannot be read, it is kept as it is.
    protectedFile_ = saveFile_;
    if (e != 0) return true;
    if (contents.isEmpty()) {
        protectedFile_ = FolderItem(); // an empty file holds nothing to lose
        return true;
    }
    const DictionaryRef read = ParseFileContents(contents); // a damaged archive raises
    if (!read) return true;
    dic_ = read;
    protectedFile_ = FolderItem();
    return false;
}

bool DictionaryFile::Save() {
    if (saveFile_.IsNull()) return true;
    if (IsProtected()) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"),
                         QStringLiteral("Save refused: ") + saveFile_.Name() +
                             QStringLiteral(" could not be read and is kept unchanged"));
        return true;
    }
    QString why;
    if (!ItemFile::WriteAtomically(saveFile_, FileContents(dic_), &why)) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"),
                         QStringLiteral("Save failed: ") + saveFile_.Name() + QStringLiteral(": ") + why);
        return true;
    }
    LogMng::AddToLog(QStringLiteral("DictionaryFile"), QStringLiteral("Save :") + saveFile_.Name());
    return false;
}

Variant DictionaryFile::Get(const Variant& key) { return dic_->Value(key); }

void DictionaryFile::Set(const Variant& key, const Variant& value) { dic_->SetValue(key, value); }

DictionaryRef DictionaryFile::GetDictionary() { return dic_; }

void DictionaryFile::Delete() {
    if (saveFile_.IsNull()) return;
    const int e = saveFile_.Delete();
    if ((e == 0 || e == ENOENT) && protectedFile_ == saveFile_) protectedFile_ = FolderItem();
}

} // namespace kavio
