/*
 * Converts between the bytes of a text settings document and its name, version numbers and
 * dictionary of text values. The file constructor hands what it read to ReadDocument, which works
 * through the bytes line by line. The setters change memory only, and Save writes the text that
 * Description builds. One line holds one setting, so SetName and SetPrefWithKey refuse line
 * breaks.
 */
#include "core/prefs/PlanePrefs.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/PrefsText.h"
#include "core/prefs/ItemFile.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"

namespace kavio {

namespace {

// ReadDocument compares this with a line whose spaces were removed, so it must hold no space
// itself.
const QString kPlanePrefsFormatLine = QStringLiteral("!Format=[PlanePrefs]");

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString WithoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

QString TrimStart(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}

QString TrimEnd(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    return text.left(n);
}

// Removes the last character (a whole one: a surrogate pair goes together).
QString WithoutLastChar(const QString& text) {
    qsizetype n = text.size();
    if (n == 0) return text;
    --n;
    if (n > 0 && text.at(n).isLowSurrogate() && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

// The value of a setting or tag line: the text after the line's first "["
// (the whole line without one) less trailing white space and its last
// character, which in a well-formed line is the closing "]".
QString ValueOfLine(const QString& line) {
    // The first "[" opens the value, so later brackets belong to it: "a=[b[1]]" leaves "b[1]]" and
    // then "b[1]".
    const qsizetype open = line.indexOf(QLatin1Char('['));
    return WithoutLastChar(TrimEnd(open < 0 ? line : line.mid(open + 1)));
}

// The key (or tag) of a line: the text before its first "=", the whole line
// without one, with every space removed.
QString KeyOfLine(const QString& line) {
    // Splitting at the first "=" lets a value hold more of them: "a b = [x=y]" has the key "ab".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return WithoutSpaces(eq < 0 ? line : line.left(eq));
}

} // namespace

PlanePrefs::PlanePrefs() : prefDict_(Dictionary::Create()) {}

PlanePrefs::PlanePrefs(const FolderItem& file) : prefDict_(Dictionary::Create()), prefFile_(file) {
    QByteArray bytes;
    // When the read fails the document stays empty but prefFile_ is already set, so a later Save
    // writes to that path.
    if (ItemFile::Read(file, &bytes) == 0) ReadDocument(bytes);
}

void PlanePrefs::ReadDocument(const QByteArray& bytes) {
    // Lines end at CR, LF or the pair of them.
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    // Returns false only at the end of the bytes. An empty line gives true and an empty text, so
    // blank lines do not stop the reading.
    auto nextLine = [&](QString* line) {
        if (pos >= size) return false;
        qsizetype end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
        *line = QString::fromUtf8(data + pos, end - pos);
        pos = end;
        if (pos < size && data[pos] == '\r') {
            ++pos;
            // CR and LF together are one line end; taken singly they would yield an extra empty
            // line.
            if (pos < size && data[pos] == '\n') ++pos;
        } else if (pos < size) {
            ++pos; // '\n'
        }
        return true;
    };

    QString line;
    if (!nextLine(&line)) return;
    // "!format = [planeprefs]" passes too. Any other first line returns before anything is stored,
    // so the object stays as it was.
    if (WithoutSpaces(line).compare(kPlanePrefsFormatLine, Qt::CaseInsensitive) != 0) return;

    while (nextLine(&line)) {
        // Tabs become spaces so that KeyOfLine drops them from keys as well; a tab inside a value
        // also turns into a space.
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        line = TrimStart(line);
        if (line.isEmpty() || line.at(0) == QLatin1Char('%')) continue;
        const QString key = KeyOfLine(line);
        const QString value = ValueOfLine(line);
        // Lines starting with "!" never become settings: an unknown tag is logged and dropped.
        if (line.at(0) == QLatin1Char('!')) {
            if (key.compare(QLatin1String("!DocumentName"), Qt::CaseInsensitive) == 0) {
                name_ = value;
            } else if (key.compare(QLatin1String("!DocumentVersion"), Qt::CaseInsensitive) == 0) {
                version_ = PrefsText::LeadingInteger(value);
            } else if (key.compare(QLatin1String("!CompVersion"), Qt::CaseInsensitive) == 0) {
                compVersion_ = PrefsText::LeadingInteger(value);
            } else {
                ErrMng::LogError(QStringLiteral("PlanePrefs"),
                                 QStringLiteral("invalid tag : ") + key + QLatin1Char('=') + value);
            }
            continue;
        }
        // The dictionary is not cleared beforehand, so a second document read into the same object
        // adds to the settings already held.
        prefDict_->SetValue(key, value);
    }
    // Done after the loop because the tags may come in either order. Zero counts as not given:
    // version 3 with no "!CompVersion" gives 3.
    if (compVersion_ == 0) compVersion_ = version_;
}

void PlanePrefs::SetName(const QString& name) {
    if (HasLineBreak(name)) {
        throw InvalidArgumentException(QStringLiteral("PlanePrefs: a document name cannot hold a line break"));
    }
    name_ = name;
}

void PlanePrefs::SetPrefWithKey(const QString& value, const QString& key) {
    if (HasLineBreak(value) || HasLineBreak(key)) {
        throw InvalidArgumentException(QStringLiteral("PlanePrefs: a setting cannot hold a line break (key ") + key +
                                       QLatin1Char(')'));
    }
    prefDict_->SetValue(key, value);
}

QString PlanePrefs::GetPrefForKey(const QString& key) const {
    // An absent key and an empty value look the same here; HasKey tells them apart.
    return prefDict_->Lookup(key, QString()).StringValue();
}

bool PlanePrefs::HasKey(const QString& key) const { return prefDict_->HasKey(key); }

int64_t PlanePrefs::Count() const { return prefDict_->Count(); }

QString PlanePrefs::GetKeyAtIndex(int64_t index) const {
    if (index < 0 || index >= prefDict_->Count()) return QString();
    return prefDict_->Key(index).StringValue();
}

void PlanePrefs::DeleteAll() { prefDict_ = Dictionary::Create(); }

QByteArray PlanePrefs::Description() const {
    // Save catches nothing, so this exception passes through it to its caller, before any file is
    // touched.
    if (HasLineBreak(name_)) {
        throw InvalidArgumentException(QStringLiteral("PlanePrefs: a document name cannot hold a line break"));
    }
    QString text;
    const QLatin1Char eol('\n');
    text += kPlanePrefsFormatLine + eol;
    text += QStringLiteral("!DocumentName=[") + name_ + QLatin1Char(']') + eol;
    text += QStringLiteral("!DocumentVersion=[") + QString::number(version_) + QLatin1Char(']') + eol;
    // The comment block: each of its lines followed by one line end.
    QString comment = MC::Msg_PlanePref_Comment();
    // The pair is replaced first; otherwise its CR would become a second line end and add blank
    // lines.
    comment.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), eol);
    // Without a closing line end the first setting would run on from the last comment line.
    if (!comment.isEmpty() && !comment.endsWith(eol)) comment += eol;
    text += comment;
    for (int64_t i = 0; i < prefDict_->Count(); ++i) {
        const QString key = prefDict_->Key(i).StringValue();
        text += key + QStringLiteral("=[") + prefDict_->ValueAt(i).StringValue() + QLatin1Char(']') + eol;
    }
    return text.toUtf8();
}

bool PlanePrefs::Save() const {
    if (prefFile_.IsNull()) return false;
    return ItemFile::WriteAtomically(prefFile_, Description());
}

} // namespace kavio
