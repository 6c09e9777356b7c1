// The archivable classes of picture editing, registered with ArchiveService
// so that copies and stored edits come back as what they were: colour change
// 2000, convolution filter 2002, reflect 2003, rotate 2005, turn 2006, resize
// 2008; the open, copy, crop and save tasks by type name.
//
// Threads: any thread; idempotent. Every constructor of these classes calls
// it, and start-up calls it before stored edits are read.
#pragma once

namespace kavio::PicEditClasses {

void RegisterClasses();

} // namespace kavio::PicEditClasses
