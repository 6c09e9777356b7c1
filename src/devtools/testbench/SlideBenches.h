// The launcher's opener of the slide-transition bench ("CoreImage").
#pragma once

namespace kavio::TestBenches {

void InstallSlideBenches();

} // namespace kavio::TestBenches
