// Colour profiles for the tests of writers that carry a picture's profile.
//
// KnownFaultySrgbProfile: a profile that libpng takes for the widespread 1998
// "sRGB IEC61966-2.1" display profile (the one many cameras and photo
// editors embed) and refuses to write as "known incorrect". libpng knows that
// profile by its length (3144 bytes), rendering intent (perceptual), empty
// profile ID and its Adler-32 and CRC-32 checksums, not by its content. The
// profile is therefore built here, not copied from anywhere: a valid
// matrix/TRC display profile (described "sRGB IEC61966-2.1", D50 white,
// sRGB colorants, gamma 2.2) whose private filler tag is set so that the
// whole profile has that length and those checksums. Qt reads it as a valid
// colour space and keeps its bytes.
//
// PaperCmykProfile: a CMYK printer profile (made with Little CMS) whose
// colours are those of PaperCmykColour: inks each a good way off the pure
// primaries, so that a picture converted through the profile differs
// plainly from one whose inks were taken for the lack of a colour (cyan
// 0, 255, 255; magenta and yellow 255, 0, 0; black 0, 0, 0).
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QColor>

namespace kavio::test {

QByteArray KnownFaultySrgbProfile();

// Inks 0 (none) to 255 (full).
struct Inks {
    int c = 0, m = 0, y = 0, k = 0;
};
QByteArray PaperCmykProfile();
// The sRGB colour the profile gives for the inks (to a level or two).
QColor PaperCmykColour(Inks inks);

} // namespace kavio::test
