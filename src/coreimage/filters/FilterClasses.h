// The archivable classes of the Core Image filter model, registered with
// ArchiveService by full type name, so that archives (an edit task's
// "ParamFilter", a chain's members, a filter's points, the Core Image edit
// task itself) rebuild exactly these classes and no other. A new filter class adds one line to FilterClasses.cpp.
//
// Threads: any; runs once (later calls return at once). Every filter's
// constructor calls it, so an archive can be read as soon as any filter lives.
#pragma once

namespace kavio::FilterClasses {

void RegisterClasses();

} // namespace kavio::FilterClasses
