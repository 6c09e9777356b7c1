// The archivable classes of the file and folder model, registered with the
// archive in one place at start-up (and by tests that read archives).
#pragma once

namespace kavio::ModelClasses {

// Registers every archivable class of the model: KavioFile as class 1006,
// KavioFolder as 1000 and KavioDesktopFolder as 1001.
// Running it again changes nothing.
void RegisterArchiveClasses();

} // namespace kavio::ModelClasses
