/*
 * Answers look properties for drawn parts from one loaded theme document, held in a single shared
 * state. LoadStyle fills that state; until it succeeds, document lookups find no text and GetProp
 * is left with the built-in defaults. A lookup builds a key for a path level, reads its text
 * through GetValueForKey and hands it to Convert, where Nil means that the next shorter path is
 * tried. Picture, pattern and frame values also go through GetFileForName, so they depend on the
 * folder that LoadStyle recorded together with the document.
 */
#include "style/KavioStyleMng.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/PlanePrefs.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/StylePictures.h"
#include "style/StyleText.h"

#include <cmath>
#include <memory>

namespace kavio::KavioStyleMng {

namespace {

struct State {
    std::unique_ptr<PlanePrefs> stylePref;
    QString styleName;
    FolderItem styleFolder;
    uint64_t serial = 0;
};

State& TheState() {
    static State state;
    return state;
}

// Tells a real zero from a text that merely parses to zero: "0" counts as the value 0, while a
// text without a leading 0 that parses to 0 becomes Nil, and the cascade goes on.
bool StartsWithZero(const QString& text) { return !text.isEmpty() && text.at(0) == QLatin1Char('0'); }

// The value of the text as the kind asked for; Nil when it does not read as
// that kind. May raise (a colour text too short).
Variant Convert(const QString& text, int type) {
    switch (type) {
    case TypeInteger: {
        const int64_t value = StyleText::IntVal(text);
        if (value != 0 || StartsWithZero(text)) return Variant(value);
        return Variant();
    }
    case TypeDouble: {
        const double value = StyleText::Val(text);
        if (value != 0.0 || StartsWithZero(text)) return Variant(value);
        return Variant();
    }
    case TypeString: return Variant(text);
    case TypeBoolean:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return Variant(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return Variant(false);
        return Variant();
    case TypeColor:
        if (!StyleText::IsColorText(text)) return Variant();
        return Variant(StyleText::HashColor(text));
    case TypePicture: {
        const FolderItem item = GetFileForName(text);
        if (item.IsNull()) return Variant();
        Picture picture = StylePictures::Open(item);
        return picture ? Variant(picture) : Variant();
    }
    case TypePattern: {
        const FolderItem item = GetFileForName(text);
        if (item.IsNull() || !item.ResolveAlias().IsFolder()) return Variant();
        // The settings file is taken from the resolved folder, so the theme may hold an alias to a
        // pattern folder kept elsewhere. A pattern that did not initialise becomes Nil, which lets
        // a shorter path supply one.
        auto pattern = std::make_shared<ImagePatt>(item.ResolveAlias().Child(QStringLiteral("patt.ppref")));
        return pattern->IsInited() ? Variant(pattern) : Variant();
    }
    case TypeTemplate: {
        const FolderItem item = GetFileForName(text);
        if (item.IsNull() || !item.ResolveAlias().IsFolder()) return Variant();
        auto frame = std::make_shared<ImageTemplate>(item.ResolveAlias().Child(QStringLiteral("template.ppref")));
        return frame->IsInited() ? Variant(frame) : Variant();
    }
    }
    return Variant();
}

} // namespace

bool LoadStyle(const FolderItem& file) {
    auto doc = std::make_unique<PlanePrefs>(file);
    // Checked on the local document before the shared state is touched, so a refused file leaves
    // the current style in use.
    if (doc->Name().compare(QLatin1String("Class:KavioStyle"), Qt::CaseInsensitive) != 0) return false;
    State& s = TheState();
    s.stylePref = std::move(doc);
    // The parent is that of the file as given, not of an alias target: a style file that is an
    // alias still gets its pictures from the folder holding the alias.
    s.styleFolder = file.Parent();
    s.styleName = s.styleFolder.Name();
    ++s.serial;
    return true;
}

Variant GetPropFromDocument(const QString& packagePath, const QString& name, int type) {
    QStringList components = packagePath.split(QLatin1Char('.'));
    while (!components.isEmpty()) {
        const QString key = components.join(QLatin1Char('.')) + QStringLiteral(".*") + name;
        // The try block sits inside the loop, so a value that raises costs just its own level and
        // the search continues with the shorter path.
        try {
            const QString text = GetValueForKey(key);
            if (!text.isEmpty()) {
                Variant value = Convert(text, type);
                if (!value.IsNil()) return value;
            }
        } catch (const std::exception&) {
            ErrMng::LogError(QStringLiteral("KavioStyleMng"),
                             QStringLiteral("Exception at GetProp, key=") + key + QStringLiteral(",type=") +
                                 QString::number(type));
        }
        components.removeLast();
    }
    return Variant();
}

// The asked kind plays no part here: a lineWidth asked for as a double still falls back to the
// integer 1.
Variant DefaultProp(const QString& name) {
    auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("fillColor")) return Variant(Color{0xEE, 0xEE, 0xEE, 255});
    if (is("lineColor")) return Variant(Color{0x80, 0x80, 0x80, 255});
    if (is("lineWidth")) return Variant(int64_t(1));
    if (is("textColor")) return Variant(Color{0, 0, 0, 255});
    return Variant();
}

Variant GetProp(const QString& packagePath, const QString& name, int type) {
    Variant value = GetPropFromDocument(packagePath, name, type);
    return value.IsNil() ? DefaultProp(name) : value;
}

QString GetValueForKey(const QString& key) {
    const State& s = TheState();
    return s.stylePref ? s.stylePref->GetPrefForKey(key) : QString();
}

QString GetStyleName() { return TheState().styleName; }

uint64_t GetStyleSerial() { return TheState().serial; }

FolderItem GetStyleFolder() { return TheState().styleFolder; }

FolderItem GetFileForName(const QString& name) {
    try {
        if (name.isEmpty()) return FolderItem();
        const State& s = TheState();
        if (s.styleFolder.IsNull() || !s.styleFolder.IsFolder()) return FolderItem();
        const FolderItem item = s.styleFolder.Child(name);
        if (item.IsNull() || !item.Exists()) return FolderItem();
        return item;
    } catch (...) {
        return FolderItem();
    }
}

void ResetForTesting() {
    State& s = TheState();
    s.stylePref.reset();
    s.styleName.clear();
    s.styleFolder = FolderItem();
    // The serial moves on instead of returning to 0, so a cache made before the reset does not
    // pass as current.
    ++s.serial;
}

} // namespace kavio::KavioStyleMng
