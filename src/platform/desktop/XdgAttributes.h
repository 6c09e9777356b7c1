// The desktop's extended attributes on files: the comment
// ("user.xdg.comment") and the tag list ("user.xdg.tags", comma-separated),
// which file managers of other desktops show too. Attributes are read and
// written on the item itself, never through a symbolic link.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

namespace kavio::desktop {

// The raw value of an attribute; nullopt when it is not set or cannot be
// read (error gets the errno value, 0 for "not set").
std::optional<QByteArray> ReadAttribute(const QByteArray& path, const char* name, int* error = nullptr);
// Sets an attribute; an empty value removes it. Returns the errno value, 0 done.
int WriteAttribute(const QByteArray& path, const char* name, const QByteArray& value);

QString ReadComment(const QByteArray& path, int* error = nullptr);
int WriteComment(const QByteArray& path, const QString& comment);

QStringList ReadTags(const QByteArray& path, int* error = nullptr);
int WriteTags(const QByteArray& path, const QStringList& tags);
// The tag list text: names split at ",", blanks around them and empty names dropped.
QStringList ParseTags(const QByteArray& value);
QByteArray FormatTags(const QStringList& tags);

// --- Finder labels as tags
// The label names by number (0 "None", then the seven colours), the name
// being the tag written for that label.
const QStringList& LabelNames();
// The label colours by number, 0xRRGGBB.
const QList<unsigned>& LabelColors();
// The label number of the first label name among the tags (case ignored); 0
// when there is none.
int LabelFromTags(const QStringList& tags);
// The tags with every label name taken out and the name of `label` added
// (none for 0 or out of range); other tags keep their order.
QStringList TagsWithLabel(const QStringList& tags, int label);

} // namespace kavio::desktop
