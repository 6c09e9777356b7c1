/*
 * Turns positional string arguments into file items and hands them to the workspace or to
 * BasicFileInfo, reading each position through a bounds check so that a short array yields empty
 * strings instead of an out-of-range access.
 */
#include "platform/files/BundleScripts.h"

#include "platform/files/BasicFileInfo.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/FolderItem.h"

namespace kavio {

namespace {

QString Arg(const QStringList& args, int position) { return position < args.size() ? args.at(position) : QString(); }

FolderItem ItemAt(const QStringList& args, int position) { return FolderItem(Arg(args, position)); }

} // namespace

void ScrShowinFinder(const QStringList& args) {
    CocoaLibMod::NSWorkSpace::sharedWorkspace().selectFileInFileViewerRootedAtPath(ItemAt(args, 0), ItemAt(args, 1));
}

QString ScrGetFinderComment(const QStringList& args) { return BasicFileInfo::FInfo_GetFileComment(ItemAt(args, 0)); }

QString ScrSetFinderComment(const QStringList& args) {
    const bool done = BasicFileInfo::FInfo_SetFileComment(ItemAt(args, 0), Arg(args, 1));
    // The answer is text because script callers take strings, not a bool.
    return done ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace kavio
