// DefaultFileTypes: the fourteen file types registered once at start-up so
// that drop targets and file dialogs can name them ("Folder", "PlanePref",
// the picture types, ...).
#pragma once

#include "runtime/FileType.h"

#include <vector>

namespace kavio::DefaultFileTypes {

// Creates and registers the fourteen types in table order. The application
// object calls it as it starts, before anything looks a type up by name; a
// later call does nothing.
void _Initialize();

// Each type's object; nullptr before _Initialize has run.
FileTypeRef Folder();
FileTypeRef ImageJpeg();
FileTypeRef Any();
FileTypeRef AliasFile();
FileTypeRef Volume();
FileTypeRef Pickup();
FileTypeRef Application();
FileTypeRef PlanePref();
FileTypeRef ImageGif();
FileTypeRef ImageJpeg2000();
FileTypeRef ImagePict();
FileTypeRef ImagePng();
FileTypeRef ImageXQuicktime();
FileTypeRef ImageTiff();

// Every type in registration order.
std::vector<FileTypeRef> AllFileTypes();

} // namespace kavio::DefaultFileTypes
