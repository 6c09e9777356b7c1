/*
 * Reads a plug-in's settings document and script, and offers the script to run, directly or after
 * a settings dialog. Load does the file work without touching the object, so the constructor can
 * run it on a worker and then copy the result into the members. A null document in that result
 * means unusable, and the object then stays invalid. For a plug-in with a settings step,
 * OpenSettingWindow has to succeed before GetSource has a text to give.
 */
#include "scripting/plugins/GraphicsPlugin.h"

#include "core/prefs/PlanePrefs.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "platform/files/FileAction.h"
#include "runtime/script/ScriptLimits.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

// Whether a "ScriptFile" value names a file of the plug-in folder itself.
bool IsPlainScriptName(const QString& name) {
    // A NUL character is refused too, because C file functions would end the name there and open
    // another file than the one checked.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..") && !name.contains(QChar(0));
}

// The stored script of the file, or empty when it is no usable script.
QString ReadPluginScript(const FolderItem& file) {
    // The ending alone decides: "Blur.ZBS" passes and "Blur.zbs.txt" does not.
    if (!file.Name().right(4).endsWith(QStringLiteral(".zbs"), Qt::CaseInsensitive)) return QString();
    const FileStat stat = file.Stat(StatLinks::Keep);
    if (!stat.exists || !stat.isRegular) return QString();
    // The size is tested before the file is opened, so an oversized file is never read into
    // memory.
    if (stat.length > script::ScriptLimits{}.stringBytes) return QString();
    const std::unique_ptr<FileAction::TextInputStream> in = FileAction::OpenTextFile(file);
    if (!in) return QString();
    const QByteArray bytes = in->ReadAll();
    in->Close();
    return QString::fromUtf8(bytes);
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The bounds lie inside the int64_t range,
// because converting a double beyond it is undefined; NaN is taken out first, since clamp would
// let it through.
int64_t WholePart(double v) {
    if (std::isnan(v)) return 0;
    return int64_t(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

} // namespace

// What the plug-in's files hold: its document, script and name, read on a
// worker (the plug-in may lie on any disk the user chose).
struct GraphicsPlugin::Loaded {
    std::unique_ptr<PlanePrefs> prefs; // null for an unusable plug-in
    QString source;
    FolderItem scriptFile;
    QString name;
};

// Each refusal returns an empty Loaded, whose null prefs tells the constructor that there is no
// plug-in. Being static and working on its argument alone, it can run on either thread.
GraphicsPlugin::Loaded GraphicsPlugin::Load(const FolderItem& settingsFile) {
    if (settingsFile.IsNull() || !settingsFile.Exists()) return {};
    auto prefs = std::make_unique<PlanePrefs>(settingsFile);
    if (prefs->Name().compare(QLatin1String(kDocumentName), Qt::CaseInsensitive) != 0) return {};
    if (prefs->CompVersion() > kSupportedVersion) return {};
    QString source;
    if (prefs->HasKey(QStringLiteral("Script"))) source = prefs->GetPrefForKey(QStringLiteral("Script"));
    FolderItem scriptFile;
    // The file is looked at only when the inline script is missing or empty. With an inline script
    // scriptFile stays null, so GetScriptFile has no file to name.
    if (source.isEmpty() && prefs->HasKey(QStringLiteral("ScriptFile"))) {
        const QString name = prefs->GetPrefForKey(QStringLiteral("ScriptFile"));
        if (IsPlainScriptName(name)) {
            scriptFile = settingsFile.Parent().Child(name);
            source = ReadPluginScript(scriptFile);
        }
    }
    if (source.isEmpty()) return {};
    // The name comes from the folder that holds the document, not from the document.
    return {std::move(prefs), source, scriptFile, settingsFile.Parent().DisplayName()};
}

GraphicsPlugin::GraphicsPlugin(const FolderItem& settingsFile) {
    if (settingsFile.IsNull()) return;
    // On the main thread (the plug-in menus and editor) a worker reads; a
    // quit meanwhile leaves the plug-in unusable.
    std::optional<Loaded> loaded;
    // The lambda holds its own copy of settingsFile, so the worker does not depend on the
    // constructor's argument. An empty optional afterwards means that the wait ended without a
    // result.
    if (MainThreadCallbackExecutor::IsMainThread())
        loaded = WaitForWorker<Loaded>("kavio-plugin", [settingsFile] { return Load(settingsFile); });
    else
        loaded = Load(settingsFile);
    // The members are filled only past this point, so a valid object has a document and a
    // non-empty Source.
    if (!loaded || !loaded->prefs) return;
    IsInitted = true;
    SettingPPref = std::move(loaded->prefs);
    HasSetting = SettingPPref->HasKey(QStringLiteral("HasSetting")) &&
                 SettingPPref->GetPrefForKey(QStringLiteral("HasSetting")).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    Source = loaded->source;
    PluginFile = settingsFile;
    ScriptFile = loaded->scriptFile;
    Name = loaded->name;
}

GraphicsPlugin::~GraphicsPlugin() = default;

QString GraphicsPlugin::GetSource() const {
    if (!IsInitted) return QString();
    // AttachedScript is empty until OpenSettingWindow fills it, so a plug-in with a settings step
    // gives no script before that.
    return HasSetting ? AttachedScript : Source;
}

// Scans by hand for blanks, a sign, digits and one point, then converts just that stretch: "
// -12.5px" gives -12.5. Exponents are not taken, so "1e3" gives 1. The test against 128 keeps out
// the digits of other scripts, which isDigit accepts.
double GraphicsPlugin::LeadingNumber(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, digits = true;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, digits = true;
    }
    // A lone sign or point has no digit and counts as no number; ".5" has one and gives 0.5.
    if (!digits) return 0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    // A row of digits too long for a double would become infinite; it gives 0 instead.
    return ok && std::isfinite(v) ? v : 0;
}

QColor GraphicsPlugin::DecodeColor(const QString& value) {
    // Drops the model's three letters and the bracket: "RGB(255,128,0)" leaves "255", "128" and
    // "0)", and LeadingNumber ignores the closing bracket. Missing parts are filled in below and
    // count as 0.
    QStringList pieces = value.mid(4).split(QLatin1Char(','));
    while (pieces.size() < 3) pieces << QString();
    const double a = LeadingNumber(pieces[0]), b = LeadingNumber(pieces[1]), c = LeadingNumber(pieces[2]);
    const QString model = value.left(3);
    // Limits first and then cuts the fraction: 300 becomes 255 and 127.6 becomes 127.
    const auto channel = [](double v) { return int(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0)); };
    const auto fraction = [](double v) { return std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0); };
    if (model.compare(QStringLiteral("RGB"), Qt::CaseInsensitive) == 0) return QColor(channel(a), channel(b), channel(c));
    if (model.compare(QStringLiteral("CMY"), Qt::CaseInsensitive) == 0) {
        // Each ink fraction is turned into the light left over and rounded: 0 gives 255, 0.5 gives
        // 127.5 and so 128, 1 gives 0.
        return QColor(channel(std::round((1 - fraction(a)) * 255)), channel(std::round((1 - fraction(b)) * 255)),
                      channel(std::round((1 - fraction(c)) * 255)));
    }
    if (model.compare(QStringLiteral("HSV"), Qt::CaseInsensitive) == 0) {
        // Hue 1 is a whole turn: red again.
        const double h = fraction(a) >= 1 ? 0 : fraction(a);
        return QColor::fromHsvF(float(h), float(fraction(b)), float(fraction(c))).toRgb();
    }
    return QColor(0, 0, 0);
}

void GraphicsPlugin::AddElements(KSGraphicsPluginWindow& window) const {
    if (!SettingPPref) return;
    const PlanePrefs& doc = *SettingPPref;
    QStringList names;
    // The numbering must have no gaps: with Item(0), Item(1) and Item(3) the loop ends at 2 and
    // Item(3) is never seen.
    for (int64_t n = 0;; ++n) {
        const QString key = QStringLiteral("Item(%1)").arg(n);
        if (!doc.HasKey(key)) break;
        names << doc.GetPrefForKey(key);
    }
    for (const QString& name : names) {
        const QString type = doc.GetPrefForKey(name + QStringLiteral(".Type"));
        const QString caption = doc.GetPrefForKey(name + QStringLiteral(".Caption"));
        const QString value = doc.GetPrefForKey(name + QStringLiteral(".Value"));
        if (type.isEmpty() || caption.isEmpty() || value.isEmpty()) continue;
        const auto is = [&type](const char* kind) { return type.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0; };
        if (is("Slider")) {
            const double v = LeadingNumber(value);
            // Without stored limits the range is 0 to 100, widened to hold the value: 150 gives 0
            // to 150, and -5 gives -5 to 100. A stored limit replaces the one worked out here.
            double maximum = std::max(100.0, v), minimum = std::min(0.0, v);
            if (doc.HasKey(name + QStringLiteral(".Maximum"))) maximum = LeadingNumber(doc.GetPrefForKey(name + QStringLiteral(".Maximum")));
            if (doc.HasKey(name + QStringLiteral(".Minimum"))) minimum = LeadingNumber(doc.GetPrefForKey(name + QStringLiteral(".Minimum")));
            window.CreateElement_Slider(name, caption, WholePart(v), WholePart(minimum), WholePart(maximum));
        } else if (is("EditField")) {
            window.CreateElement_EditField(name, caption, value);
        } else if (is("PopupMenu")) {
            window.CreateElement_PopupMenu(name, caption, value, doc.GetPrefForKey(name + QStringLiteral(".List")));
        } else if (is("ColorWell")) {
            window.CreateElement_ColorWell(name, caption, DecodeColor(value));
        } else if (is("FileSelector")) {
            window.CreateElement_FileSelector(name, caption, value);
        }
    }
}

bool GraphicsPlugin::OpenSettingWindow(const Picture& picture) {
    if (!IsInitted) return false;
    // With no settings step nothing is shown, and GetSource answers with the stored script.
    if (!HasSetting) return true;
    KSGraphicsPluginWindow window;
    AddElements(window);
    window.SetPluginDirectory(GetPluginDirectory());
    window.InitWithScript(Source, Name, SettingPPref->GetPrefForKey(QStringLiteral("PluginInfo")), picture, ScriptFile);
    // The script must be fetched while the window still exists. An empty text means that the step
    // was not confirmed, and it also replaces the script of an earlier confirmed step.
    AttachedScript = window.GetScript();
    window.close();
    return !AttachedScript.isEmpty();
}

} // namespace kavio
