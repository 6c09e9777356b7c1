// The archivable classes of the file and folder model, registered with the
// archive in one place at start-up (and by tests that read archives).
#pragma once

namespace kavio::ModelClasses {

// Registers every archivable class of the model: KavioFile as class 1006,
// KavioFolder 1000, KavioDesktopFolder 1001, KavioPickUpFolder 1002,
// KavioTrashFolder 1003 and KavioComputerFolder 1004.
// Running it again changes nothing.
void RegisterArchiveClasses();

// Lets the fixed locations hand out the model's folder objects (the
// favourites list, the toolbar folder). Called at start-up next to
// RegisterArchiveClasses; running it again changes nothing.
void RegisterFolderObjectMaker();

} // namespace kavio::ModelClasses
