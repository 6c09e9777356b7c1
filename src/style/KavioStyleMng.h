// KavioStyleMng: the style document of the current theme ("style.ppref") and
// the lookup of look properties in it.
//
// A style document is a plain-text settings document named
// "Class:KavioStyle" whose keys are a package path (the dotted name of a
// drawn part, "app.folderView.tab.active"), ".*" and a property name:
//
//     app.folderView.tab.active.*textColor=[&c202020]
//     app.*fillColor=[&cEEEEEE]
//
// GetProp tries the whole path first and then ever shorter ones ("app" last)
// and answers the first value that reads as the asked kind; without one, the
// built-in default of the property name ("fillColor" &hEEEEEE, "lineColor"
// &h808080, "lineWidth" 1, "textColor" &h000000) or Nil. Pictures, patterns
// and frames are named by items directly inside the theme's folder.
//
// Main thread only.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <cstdint>

namespace kavio::KavioStyleMng {

// The kinds a property is asked for (the runtime's variant type numbers, and
// three of the theme's own).
enum StyleType : int {
    TypeInteger = 2,
    TypeDouble = 5,
    TypeString = 8,
    TypeBoolean = 11,
    TypeColor = 16,
    TypePicture = 1000,  // a picture file of the theme folder (Picture)
    TypePattern = 1002,  // a pattern folder of the theme folder (ImagePatt)
    TypeTemplate = 1003, // a frame folder of the theme folder (ImageTemplate)
};

// Makes the file the current style document when its document name is
// "Class:KavioStyle" (letter case ignored); the style name becomes the name
// of its folder. False (and nothing changes) for any other file.
bool LoadStyle(const FolderItem& file);

// The cascaded lookup with the built-in defaults.
Variant GetProp(const QString& packagePath, const QString& name, int type);
// The cascaded lookup in the document alone: Nil when no level of the path
// has a value of that kind. Bad values are passed over; raised errors are
// logged under "KavioStyleMng" and passed over.
Variant GetPropFromDocument(const QString& packagePath, const QString& name, int type);
// The built-in default of a property name, or Nil.
Variant DefaultProp(const QString& name);

// The value text stored under the key in the current document; empty when
// there is no document or no such key.
QString GetValueForKey(const QString& key);
// The name of the current theme's folder; empty before the first LoadStyle.
QString GetStyleName();
// Counts successful LoadStyle calls: a style cache made under another number
// is out of date even when the theme's name is the same (a theme edited and
// applied again).
uint64_t GetStyleSerial();
// The folder of the current style document; nil before the first LoadStyle.
FolderItem GetStyleFolder();
// The existing item of that name directly inside the current theme folder.
// Nil for an empty name, a name that is not one plain name ("/", "."
// or ".."), a missing item or no current theme; raises nothing.
FolderItem GetFileForName(const QString& name);

// Back to the state before the first LoadStyle. For tests.
void ResetForTesting();

} // namespace kavio::KavioStyleMng
