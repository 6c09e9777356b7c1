// Colour profiles (ICC): which colour space a profile describes its pixels
// in, and CMYK pixels converted through their profile into sRGB, the values
// every picture here holds. The only file that talks to Little CMS (lcms2).
//
// Threads: any; each conversion has a context of its own.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace kavio::imaging {

// The colour space of the pixels a profile describes (its header's data
// colour space): a profile goes only with pixels of that space.
enum class ProfileSpace { None, Rgb, Grey, Cmyk, Other };

// None for an empty profile or one too short to have a header.
ProfileSpace SpaceOfProfile(const QByteArray& profile);

// The colour space of the pixels an image holds: Grey for the grey formats,
// Rgb for the others.
ProfileSpace SpaceOfPixels(const QImage& image);

// CMYK pixels (4 bytes each: cyan, magenta, yellow and black ink, 0 none to
// 255 full), rows of `stride` bytes, converted through `profile` into sRGB
// with the relative colorimetric intent (the colours the profile measures,
// its paper taken for white; a picture made from sRGB through the profile
// so comes back in the colours it had): an opaque Format_RGB32 image whose
// colour space is sRGB. Null, with `why` set, when the profile is not a CMYK profile that
// can be used or there is no memory.
QImage CmykThroughProfile(const uchar* inks, int width, int height, qsizetype stride, const QByteArray& profile,
                          QString* why = nullptr);

} // namespace kavio::imaging
