// Carrying a picture file's metadata into a file written from its picture.
//
// A picture written in an edited or new form (saved over its file or under
// another name, converted, exported) keeps what its source file held beside
// the pixels, where the format written holds it: EXIF, XMP, IPTC and the
// colour profile. With exiv2 0.27, JPEG, PNG and TIFF hold all four (PNG
// keeps EXIF and IPTC in "Raw profile type" text chunks), WebP all but IPTC;
// BMP and GIF hold none. The colour profile goes in through the encoder where
// it can (WriteImageFile gives a picture without a colour space of its own
// its source's): exiv2 0.27 puts a profile into a JPEG or TIFF file, and
// replaces one in a PNG or WebP file, but adds one to neither (a PNG chunk
// without a name that readers refuse; a WebP file that no longer decodes).
// A profile that Qt cannot read is therefore left out of PNG and WebP. A
// profile goes only with pixels of its colour space: a CMYK file's is not
// written with the RGB pixels its picture holds, nor an RGB one with grey
// pixels (the encoder then embeds the pixels' own, sRGB).
//
// What the new pixels make untrue is mended on the way:
//  - the pixel size (Exif.Photo.PixelXDimension/PixelYDimension,
//    Exif.Image.ImageWidth/ImageLength and their XMP forms, where present)
//    becomes the written picture's;
//  - the orientation (Exif.Image.Orientation, Xmp.tiff.Orientation) becomes
//    1 when the pixels were read upright; a picture read as stored keeps its
//    file's;
//  - the EXIF thumbnail (IFD1) of the old pixels is dropped, as are the
//    further images of a TIFF or raw source (IFD2 and up, sub-images);
//  - the tags that lay out a TIFF source's own pixel data (size, strips,
//    tiles, samples, compression) are left behind: the file written has its
//    own. The profile, XMP and IPTC go where the format keeps them, not as
//    copies of the source's TIFF tags.
//
// Threads: any thread (exiv2 is set up by EnsureExiv2).
#pragma once

#include "runtime/PictureSource.h"
#include "runtime/files/FileIdentity.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace kavio::imaging {

// Keeps what `file` holds beside its pixels for the later writes of the
// picture just read from it (PictureSource::kept), so that they carry it
// even once the file is gone, moved or replaced. Only the metadata is kept
// (the EXIF that travels, XMP, IPTC, the profile: no pixels, no thumbnail,
// no open file). It is read once, by ReadKeptMetadata (with the picture,
// right after it) or else by the first write; and only while the file is
// still the one the picture was read from (`asRead`; not checked when it
// does not exist): a file replaced before that keeps nothing, and the
// writes log why. Any thread.
std::shared_ptr<const KeptPictureMetadata> KeepMetadata(const FolderItem& file, const FileIdentity& asRead);
// Reads the kept metadata now, unless it was read already. Any thread; it
// reads the file, so on the thread that reads the picture.
void ReadKeptMetadata(const KeptPictureMetadata& kept);
// Whether it was read already (tests).
bool KeptMetadataRead(const KeptPictureMetadata& kept);

// The metadata of a picture's source, for both uses below: what the source
// keeps in memory, or else its file read by exiv2 once, when first needed.
// One thread at a time.
class SourceMetadata {
public:
    explicit SourceMetadata(PictureSource source);
    ~SourceMetadata();
    SourceMetadata(const SourceMetadata&) = delete;
    SourceMetadata& operator=(const SourceMetadata&) = delete;

    // Puts the source's metadata into `encoded`, the bytes of `written` just
    // encoded, working in memory only; the colour profile only when it
    // describes pixels of written's colour space (ProfileFor). True when it did,
    // and when there was nothing to carry: no source, a source exiv2 does
    // not know or that holds no metadata, a format written that holds none
    // (the source is then not read). False with `why` set when the source
    // could not be read or the metadata not written; `encoded` is then left
    // exactly as it was.
    bool CarryInto(const QImage& written, QByteArray* encoded, QString* why = nullptr) const;

    // The colour profile of the source file; empty when it holds none or
    // cannot be read.
    QByteArray Profile() const;
    // The same when it describes pixels of the colour space of `written`
    // (RGB, or grey for a grey image); empty otherwise: a profile of other
    // pixels (a CMYK file's, whose picture holds sRGB values) would make
    // every colour-managed reader show other colours.
    QByteArray ProfileFor(const QImage& written) const;

private:
    struct Read;
    friend class KeptSourceMetadata;
    // What was read; under LockExiv2.
    const Read& Source() const;
    static std::unique_ptr<Read> ReadFile(const FolderItem& file);
    // The source file's path, for the developer log.
    QString SourceName() const;

    PictureSource source_;
    mutable std::unique_ptr<Read> read_;
};

} // namespace kavio::imaging
