#include "core/prefs/DictionaryFile.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SafeSave.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace kavio {

namespace {

const QByteArray kFormatLine = QByteArrayLiteral("!Format=[Dic]");

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

} // namespace

DictionaryFile::DictionaryFile(const QString& file) : dic_(Dictionary::Create()), saveFile_(file) { Load(); }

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
    if (protectedFile_ == saveFile_) protectedFile_.clear();
    if (saveFile_.isEmpty()) return true;
    QFile file(saveFile_);
    if (!file.exists()) return true;
    // From here the file is there: if it cannot be read, it is kept as it is.
    protectedFile_ = saveFile_;
    if (!file.open(QIODevice::ReadOnly)) return true;
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) return true;
    file.close();
    if (contents.isEmpty()) {
        protectedFile_.clear(); // an empty file holds nothing to lose
        return true;
    }
    const DictionaryRef read = ParseFileContents(contents); // a damaged archive raises
    if (!read) return true;
    dic_ = read;
    protectedFile_.clear();
    return false;
}

bool DictionaryFile::Save() {
    if (saveFile_.isEmpty()) return true;
    if (IsProtected()) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"),
                         QStringLiteral("Save refused: ") + FileName(saveFile_) +
                             QStringLiteral(" could not be read and is kept unchanged"));
        return true;
    }
    QString why;
    if (!SafeSave::WriteFileAtomically(saveFile_, FileContents(dic_), &why)) {
        ErrMng::LogError(QStringLiteral("DictionaryFile"),
                         QStringLiteral("Save failed: ") + FileName(saveFile_) + QStringLiteral(": ") + why);
        return true;
    }
    LogMng::AddToLog(QStringLiteral("DictionaryFile"), QStringLiteral("Save :") + FileName(saveFile_));
    return false;
}

Variant DictionaryFile::Get(const Variant& key) { return dic_->Value(key); }

void DictionaryFile::Set(const Variant& key, const Variant& value) { dic_->SetValue(key, value); }

DictionaryRef DictionaryFile::GetDictionary() { return dic_; }

void DictionaryFile::Delete() {
    if (saveFile_.isEmpty()) return;
    const bool gone = QFile::remove(saveFile_) || !QFileInfo::exists(saveFile_);
    if (gone && protectedFile_ == saveFile_) protectedFile_.clear();
}

} // namespace kavio
