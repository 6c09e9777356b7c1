// DecodeWatch: every decode of a picture file's pixels (whole or reduced) is
// announced here as it starts (by a decoder that first looks whether it
// takes the file, once it took it), with the file's path, on the thread
// that decodes. Nothing watches in the program;
// tests watch to learn which thread decodes a file and how often, and may
// hold a decode there until they let it go.
//
// Any thread. The watcher runs on the decoding thread and must not raise.
#pragma once

#include <QtCore/QByteArray>

#include <functional>

namespace kavio::imaging {

using DecodeWatcher = std::function<void(const QByteArray& path)>;

// Sets the watcher (an empty one removes it); the previous one is done with
// once this returns, unless it is running on another thread.
void SetDecodeWatcher(DecodeWatcher watcher);

// Tells the watcher, if any, that the file at `path` is being decoded.
void NoteDecode(const QByteArray& path);

} // namespace kavio::imaging
