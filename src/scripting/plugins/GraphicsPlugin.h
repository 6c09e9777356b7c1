// GraphicsPlugin: one graphics plug-in, read once from its settings document
// ("pluginsetting.ppref", a PlanePrefs document named "Class:GraphicsPlugin"
// of compatibility version 100 at most) in its folder under the data
// folder's "GraphicsPlugin".
//
// The script: the document's inline "Script" when not empty, else the file
// "ScriptFile" names beside the document. That name must be a plain file
// name (no "/", not "." or ".."), end in ".zbs" (letter case ignored) and
// name a regular file no larger than a script text may be: a script never
// comes from outside the plug-in folder. A plug-in without a usable script is
// invalid, as is a missing document or one of another name or a newer
// version; nothing is shown or logged for it.
//
// The settings step (OpenSettingWindow) shows the settings dialog built from
// the document's elements ("Item(0)", "Item(1)", ... up to the first missing
// number; each element's ".Type", ".Caption", ".Value" and, by kind,
// ".Maximum"/".Minimum" or ".List"), only when "HasSetting" is "True"
// (letter case ignored). An element whose kind is not one of the five, or
// whose kind, caption or value is empty, is left out.
//
// Main thread only; GetSource and GetPluginDirectory hand plain values on.
// The plug-in's files are read on a worker meanwhile (the folder may lie on
// any disk the user chose), the windows going on.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <memory>

namespace kavio {

class PlanePrefs;
class KSGraphicsPluginWindow;

class GraphicsPlugin {
public:
    // The plug-in folders' settings document and the default script name.
    static constexpr const char* kSettingFileName = "pluginsetting.ppref";
    static constexpr const char* kDocumentName = "Class:GraphicsPlugin";
    static constexpr int64_t kSupportedVersion = 100;

    // Loads the plug-in; an unusable document gives an invalid object.
    explicit GraphicsPlugin(const FolderItem& settingsFile);
    virtual ~GraphicsPlugin();
    GraphicsPlugin(const GraphicsPlugin&) = delete;
    GraphicsPlugin& operator=(const GraphicsPlugin&) = delete;

    bool IsValid() const { return IsInitted; }
    // The settings step against the picture to edit (its preview); true when
    // the plug-in may run: settings confirmed, or no settings step.
    virtual bool OpenSettingWindow(const Picture& picture);
    // The script to run: the settings step's text when the plug-in has one,
    // else the stored script; empty for an invalid plug-in.
    QString GetSource() const;
    FolderItem GetPluginFile() const { return PluginFile; }
    FolderItem GetScriptFile() const { return ScriptFile; }
    FolderItem GetPluginDirectory() const { return PluginFile.IsNull() ? FolderItem() : PluginFile.Parent(); }

    bool HasSettingStep() const { return HasSetting; }
    QString StoredSource() const { return Source; }
    QString DisplayName() const { return Name; }

    // Adds the document's elements to the dialog, in the document's order.
    void AddElements(KSGraphicsPluginWindow& window) const;

    // The leading decimal number of a text (0 when there is none).
    static double LeadingNumber(const QString& text);
    // A colour well's stored value: "RGB(r,g,b)" (0-255), "CMY(c,m,y)" or
    // "HSV(h,s,v)" (fractions 0-1); any other model gives black.
    static QColor DecodeColor(const QString& value);

private:
    struct Loaded;
    static Loaded Load(const FolderItem& settingsFile);
    bool IsInitted = false;
    std::unique_ptr<PlanePrefs> SettingPPref;
    bool HasSetting = false;
    QString Source;
    QString AttachedScript;
    QString Name;
    FolderItem PluginFile;
    FolderItem ScriptFile;
};

} // namespace kavio
