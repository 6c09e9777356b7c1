// BasicFileInfo: small stateless queries on file items: the usability check
// that nearly every file operation begins with, the split of a name into body
// and extension, Finder comments and labels (kept as the desktop's extended
// attributes), the image-file test, a bounded recursive count and a
// name-sorted listing of a folder.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QCollator>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

namespace kavio::BasicFileInfo {

// True when the item is unusable: nil or not existing.
bool CheckBasicalFileErr(const FolderItem& item);

// --- Finder comment and label
// The comment ("user.xdg.comment"); empty for a nil or missing item.
QString FInfo_GetFileComment(const FolderItem& item);
// Sets the comment (an empty one removes it). False, and logged, when the
// file system refuses user attributes; a nil or missing item is left alone
// (False).
bool FInfo_SetFileComment(const FolderItem& item, const QString& comment);
// The label number 0..7: the first label name found among the item's tags
// ("user.xdg.tags"); 0 when there is none.
int64_t FInfo_GetFileLabel(const FolderItem& item);
// The label last read or written by the two calls here, asking the disk
// nothing (0 when none was): what the windows draw. Any thread.
int64_t FInfo_KnownFileLabel(const FolderItem& item);
// Makes `label` the one the windows draw for the item, asking the disk
// nothing: a label being written elsewhere shows at once (and the one it had
// again, when the write failed). Any thread.
void FInfo_ShowFileLabel(const FolderItem& item, int64_t label);
// Sets the label: our label names are taken out of the item's tags, the
// label's name is added (none for 0), every other tag is kept. False, and
// logged, when the file system refuses; `error` then gets its errno value
// (ENOENT for a nil or missing item).
bool FInfo_SetFileLabel(const FolderItem& item, int64_t label, int* error = nullptr);

// --- names
QString FInfo_GetNameExtension(const QString& name);
QString FInfo_GetNameBody(const QString& name);
QByteArray FInfo_GetNameExtension(const QByteArray& name);
QByteArray FInfo_GetNameBody(const QByteArray& name);
QString FInfo_GetFileNameExtension(const FolderItem& item);
QString FInfo_GetFileNameBody(const FolderItem& item);

// --- image files
// True when the item's extension names a picture type; with viewerOnly only
// the types the picture viewer opens count. The file-type tables register
// their own test at start-up (SetImageFileTest); until then a built-in
// extension list answers.
bool FInfo_IsImageFile(const FolderItem& item, bool viewerOnly = false);
using ImageFileTest = std::function<bool(const FolderItem& item, bool viewerOnly)>;
void SetImageFileTest(ImageFileTest test);

// --- folders
// Items inside the folder, counted recursively, at most `maximum`. Links are
// counted as themselves and never followed.
int64_t FInfo_CountFile(const FolderItem& folder, int64_t maximum);
// The folder's children sorted by NameComp; links appear as themselves.
QList<FolderItem> FInfo_GetChildren(const FolderItem& folder);
// The same order, each child with its facts read once (FolderItem::ChildrenWithFacts).
QList<ListedChild> FInfo_GetChildrenWithFacts(const FolderItem& folder, StatLinks links);
// Negative, 0 or positive as a's name sorts before, with or after b's name:
// the language's collation ignoring case, ties broken by the exact bytes.
int NameComp(const FolderItem& a, const FolderItem& b);

// This thread's collator of file names: the user's language, ignoring case
// (the "C" locale, which collates by code, stands in as US English).
QCollator& NameCollator();

// The shell path of an item with its escapes removed: "\ " becomes " ",
// "\\" becomes "\", a lone backslash at the end is dropped.
QString PrGetShellPathAsUTF8(const FolderItem& item);
// The bytes of a path in the shell form (ShellForm::Read): the exact path
// that FolderItem::ShellPath wrote.
QByteArray UnescapeShellPath(const QByteArray& shellPath);

} // namespace kavio::BasicFileInfo
