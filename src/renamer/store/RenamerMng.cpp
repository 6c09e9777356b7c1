/*
 * Loads the renamer's settings dictionary from its file, hands out the script library inside it,
 * and writes it back when its archive has changed. One static store holds the live dictionary and
 * the bytes it was read from; those bytes are what saving compares with. InitRenamerMng has to
 * come first, since it sets the dictionary that ScriptLibrary extends and SaveRenamerMng archives.
 * Callers edit the library in place, so their changes reach the file without a further call.
 */
#include "renamer/store/RenamerMng.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SafeSave.h"
#include "core/prefs/SpFolders.h"
#include "platform/files/FileAction.h"

#include <QtCore/QFile>
#include <exception>

namespace kavio::RenamerMng {

namespace {

const QString kRenamerMngSender = QStringLiteral("RenamerMng");
const QString kLibraryKey = QStringLiteral("ScriptLibrary");
constexpr int64_t kVersion = 100;
// A settings file of a few scripts; anything near this is no library.
constexpr int64_t kMaxFileBytes = 64 * 1024 * 1024;

struct Store {
    DictionaryRef prefDict;
    QByteArray dictString;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Takes a file of a later version as long as it declares itself readable by this one: Version 120
// with CompVer 100 is accepted, CompVer 110 is not. Each key is tested for presence before its
// value is read.
bool Accepted(const DictionaryRef& d) {
    return d->Count() > 0 && d->HasKey(QStringLiteral("ClassName")) &&
           d->Value(QStringLiteral("ClassName")).StringValue().compare(QStringLiteral("RenamerMng"),
                                                                       Qt::CaseInsensitive) == 0 &&
           d->HasKey(QStringLiteral("Version")) && d->Value(QStringLiteral("Version")).IntegerValue() >= kVersion &&
           d->HasKey(QStringLiteral("CompVer")) && d->Value(QStringLiteral("CompVer")).IntegerValue() <= kVersion;
}

// The dictionary of the file's bytes, or nullptr when they hold none (the
// empty file gives an empty one).
DictionaryRef Parse(const QByteArray& bytes) {
    try {
        DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(bytes);
        // A missing library is fine, as ScriptLibrary makes one later. A library key that holds
        // something other than a dictionary makes the whole file count as damaged.
        if (d && d->HasKey(kLibraryKey) && !d->Value(kLibraryKey).DictionaryValue()) return nullptr;
        return d;
    } catch (const std::exception& e) {
        ErrMng::LogError(kRenamerMngSender, e);
        return nullptr;
    }
}

void FillBuiltIns(const DictionaryRef& library) {
    static const char* const kScripts[][2] = {
        {"拡張子を小文字にする", "[ファイル名][の指定文字列以外:.][の最後の要素][を小文字にする]"},
        {"すべてを小文字にする", "[ファイル名][を小文字にする]"},
        {"大文字で始める", "[ファイル名][の左:1文字][を大文字にする]"},
        {"作成日を頭に加える", "[作成日:yymmdd_][ファイル名]"},
        {"修正日を頭に加える", "[修正日:yymmdd_][ファイル名]"},
        {"作成日にする", "[作成日:yy年mm月dd日]「作成」"},
        {"修正日にする", "[修正日:yy年mm月dd日]「修正」"},
        {"最初の数字を4桁に統一する", "[ファイル名][の数字部分][の最初の要素][を桁揃えする:4桁]"},
        {"ファイルサイズを加える", "[ファイル名][ファイルサイズ:KB単位]"},
        {"連番を加える", "[連番:0001から]「_」[ファイル名]"},
        {"連番にする", "[連番:0001から]「.」[拡張子]"},
    };
    for (const auto& entry : kScripts) library->SetValue(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]));
}

} // namespace

FolderItem GetPrefFile() {
    return FolderItem(SpFolders::AppPrefFolder() + QStringLiteral("/RenamerLib.pref"));
}

void InitRenamerMng() {
    Store& store = TheStore();
    const FolderItem file = GetPrefFile();
    QByteArray bytes;
    DictionaryRef dict;
    if (file.Exists()) {
        // Empty bytes alone are ambiguous, so the file's length is looked at too: length 0 means
        // an empty file, any other length a failed read.
        bytes = FileAction::ReadTextFileBytes(file, kMaxFileBytes);
        // A file that could not be read counts as one that does not parse.
        if (!bytes.isEmpty() || file.Length() == 0) dict = Parse(bytes);
        if (!dict) {
            // Never written over: kept aside for the user, and the run starts
            // empty.
            const QString aside = SafeSave::KeepAside(file.NativePath());
            ErrMng::LogError(kRenamerMngSender, QStringLiteral("RenamerLib.pref is damaged; kept as ") + aside);
            // The start-up bytes must not match anything now, so that the next save writes a new
            // file in place of the one set aside.
            bytes.clear();
        }
    }
    if (!dict) dict = Dictionary::Create();
    // Only these three values are set; a library already in the dictionary stays as it is.
    if (!Accepted(dict)) {
        dict->SetValue(QStringLiteral("ClassName"), QStringLiteral("RenamerMng"));
        dict->SetValue(QStringLiteral("Version"), kVersion);
        dict->SetValue(QStringLiteral("CompVer"), kVersion);
    }
    // With no file the bytes are empty while the dictionary holds three values, so the first save
    // creates the file.
    store.dictString = bytes;
    store.prefDict = dict;
}

void SaveRenamerMng() {
    const Store& store = TheStore();
    const QByteArray archive = DictionaryServices::Dictionary_Description(store.prefDict);
    // The comparison is between whole archives, so an edit that was undone before saving leaves
    // the file untouched.
    if (archive == store.dictString) return;
    QString error;
    if (!SafeSave::WriteFileAtomically(GetPrefFile().NativePath(), archive, &error))
        ErrMng::LogError(kRenamerMngSender, QStringLiteral("SaveRenamerMng: ") + error);
}

// The first call on a dictionary without a library changes the store, and the next save then
// writes the built-in scripts too. A library the user has emptied is still a dictionary, so the
// built-ins do not come back.
DictionaryRef ScriptLibrary() {
    const DictionaryRef& pref = TheStore().prefDict;
    if (!pref) return Dictionary::Create();
    DictionaryRef library = pref->Lookup(kLibraryKey, Variant()).DictionaryValue();
    if (!library) {
        library = Dictionary::Create();
        // Stored first and filled afterwards: `library` and the stored value refer to the same
        // dictionary, so the scripts added next appear in both.
        pref->SetValue(kLibraryKey, Variant(library));
        FillBuiltIns(library);
    }
    return library;
}

void ResetForTesting() {
    TheStore() = Store();
}

} // namespace kavio::RenamerMng
