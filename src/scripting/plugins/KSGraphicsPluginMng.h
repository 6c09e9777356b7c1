// KSGraphicsPluginMng: writing graphics plug-ins inside the program. A new
// plug-in is made from a template (a settings document with no element and
// a script that draws a short note on the picture); new or existing, a
// plug-in is edited in two steps: its settings elements in the element
// editor, then, when that was confirmed, its settings dialog on a sample
// picture, whose "スクリプトを編集" opens the script editor.
//
// A chosen name that is already taken is replaced only when it is a
// plug-in folder (it holds "pluginsetting.ppref"), and then it goes to the
// trash; anything else of that name ends the command untouched. A new
// plug-in whose element editor was cancelled is deleted again.
//
// Main thread only; every window involved is modal.
#pragma once

#include "runtime/FolderItem.h"

namespace kavio::KSGraphicsPluginMng {

// Asks for the new plug-in's name and place, writes the template and edits it.
void CreateNewPlugin();
// Edits an existing plug-in; with the nil item the user chooses its settings
// document first. Other documents are passed over silently.
void OpenPlugInToEdit(const FolderItem& settingsFile);
// The element editor on the document: true when it saved and was closed with
// its create button.
bool EditPluginSetting(const FolderItem& settingsFile);
// The plug-in's settings dialog on the sample picture (nothing is run on a
// real picture).
void EditPluginScript(const FolderItem& settingsFile);
bool IsPluginPPrefFileValid(const FolderItem& settingsFile);

// The lines of the new plug-in's two files.
QStringList TemplateSettingLines();
QString TemplateScriptLine();

} // namespace kavio::KSGraphicsPluginMng
