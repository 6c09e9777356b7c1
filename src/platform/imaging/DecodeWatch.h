// DecodeWatch: every decode of a picture file's pixels (whole or reduced) is
// announced here as it starts (by a decoder that first looks whether it
// takes the file, once it took it), with the file's path, on the thread
// that decodes; a decode that ends part-way because its caller stopped it
// (DecodeStop) says so too. Nothing watches in the program;
// tests watch to learn which thread decodes a file and how often, and may
// hold a decode there until they let it go.
//
// Any thread. The watchers run on the decoding thread and must not raise.
#pragma once

#include <QtCore/QByteArray>

#include <functional>

namespace kavio::imaging {

using DecodeWatcher = std::function<void(const QByteArray& path)>;

// Sets the watchers of decodes starting and of decodes stopped part-way
// (empty ones remove them); the previous ones are done with once this
// returns, unless they are running on another thread.
void SetDecodeWatcher(DecodeWatcher started, DecodeWatcher stopped = {});

// Tells the watcher, if any, that the file at `path` is being decoded.
void NoteDecode(const QByteArray& path);

// Tells the watcher, if any, that the decode of the file at `path` this
// thread began ended before its picture was whole: it was stopped.
void NoteDecodeStopped(const QByteArray& path);

} // namespace kavio::imaging
