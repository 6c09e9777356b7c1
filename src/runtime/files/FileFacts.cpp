/*
 * Carries permission bits, and on request user attributes, from an original onto a file that is
 * already written. KeepAt opens that file by name and hands the descriptor to Keep, which reads
 * the original's facts, copies attributes and then sets the mode. A part that fails is noted while
 * the rest goes on, and the first errno is the answer.
 */
#include "runtime/files/FileFacts.h"

#include "runtime/files/FileNotes.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace kavio::FileFacts {

// The mask leaves the nine permission bits and the sticky bit, dropping the file type and the
// set-id bits: 0104755 becomes 0755.
mode_t KeptMode(uint32_t mode) { return mode_t(mode & 01777); }

void CopyUserAttributes(FileSys& sys, int in, int out,
                        const std::function<void(const QByteArray& name, int error)>& refused) {
    QByteArray names;
    if (int e = sys.ListAttributes(in, &names)) refused(QByteArray(), e);
    // Each name in the list ends with a NUL, so the split leaves an empty last piece; the prefix
    // test drops it.
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith("user.")) continue;
        QByteArray value;
        int e = sys.GetAttribute(in, name.constData(), &value);
        if (e == ENODATA) continue; // removed meanwhile
        if (!e) e = sys.SetAttribute(out, name.constData(), value);
        if (e) refused(name, e);
    }
}

int Keep(const QByteArray& original, int out, What what, const QString& sender, FileSys& sys) {
    struct statx facts {};
    if (const int e = sys.StatAt(AT_FDCWD, original.constData(), 0, &facts)) {
        return e == ENOENT ? 0 : e; // a new file: nothing to keep
    }
    int first = 0;
    const auto note = [&](const QString& part, int e) {
        FileNotes::Note(sender, part + QStringLiteral(" not kept for ") + QFile::decodeName(original) +
                                    QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e)));
        if (!first) first = e;
    };
    // The attributes first: a file without write permission takes none.
    if (what == What::ModeAndAttributes) {
        int in = -1;
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. Links are followed
        // here as in the stat above, so both look through the same path.
        if (const int e = sys.OpenAt(AT_FDCWD, original.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0,
                                     &in)) {
            note(QStringLiteral("attributes"), e);
        } else {
            CopyUserAttributes(sys, in, out, [&](const QByteArray& name, int e) {
                note(name.isEmpty() ? QStringLiteral("attributes")
                                    : QStringLiteral("attribute ") + QString::fromLatin1(name),
                     e);
            });
            sys.Close(in);
        }
    }
    if (const int e = sys.ChangeMode(out, KeptMode(facts.stx_mode))) note(QStringLiteral("mode"), e);
    return first;
}

int Keep(const QByteArray& original, int out, What what, const QString& sender) {
    return Keep(original, out, what, sender, FileSys::Real());
}

int KeepAt(const QByteArray& original, int dir, const QByteArray& name, What what, const QString& sender,
           FileSys& sys) {
    int out = -1;
    // A read-only descriptor is enough, as fchmod and fsetxattr check the caller's rights to the
    // file and not the open mode.
    if (const int e = sys.OpenAt(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0,
                                 &out)) {
        FileNotes::Note(sender, QStringLiteral("nothing kept of ") + QFile::decodeName(original) +
                                    QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e)));
        return e;
    }
    const int e = Keep(original, out, what, sender, sys);
    sys.Close(out);
    return e;
}

} // namespace FileFacts
