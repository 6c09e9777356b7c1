// FileTypeMng: the image-type table, the one place that decides which files
// are pictures and how picture types are named. Thirteen types, each with a
// name, Mac type codes and extensions; every answer rests on the name's
// extension alone (the file is never read).
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QString>

namespace kavio::FileTypeMng {

// The extension of the last path component: the text after its last
// period; empty when the name has no period or its only period is its first
// character (".profile"); letter case kept ("IMG_0001.JPG" gives "JPG").
QString GetFileExtension(const QString& path);

// The primary Mac type code of the type an extension (without its period)
// belongs to ("jpe" gives "JPEG", "bitmap" gives "BMP "); empty when none.
QString GetImgMacTypeForExtension(const QString& extension);
// The same for a file's extension.
QString GetImgFileMacType(const QString& path);
// The primary extension of the type a Mac type code belongs to ("JFIF"
// gives "jpg", "TIFF" gives "tif"); empty when none.
QString GetImgExtensionForMacType(const QString& macType);
// A picture type as users know it, the name of the type a Mac type code
// belongs to ("PNGf" gives "PNG", "BMP " gives "BMP", "8BPS" gives
// "Photoshop (PSD)", not the table's "PhotoshopPSD"); a code of no type
// gives itself without its blanks, none gives none.
QString GetImgTypeNameForMacType(const QString& macType);
// The uniform type identifier for an extension (BMP, JPEG, PDF, PNG,
// PhotoshopPSD and TIFF only); empty otherwise.
QString GetImgUTIForExtension(const QString& extension);
// Whether a file is a picture by its extension; with viewerOnly, also one of
// the seven types the program edits and writes back in place ("BMP", "JPEG",
// "PICT", "PNG", "PhotoshopPSD", "QTImage", "TIFF").
bool IsImageFile(const QString& path, bool viewerOnly);

// Makes this table the answer of BasicFileInfo::FInfo_IsImageFile, which
// the file services below this subsystem ask (they keep a built-in list only
// until then). Start-up calls it with the file types, before any folder loads.
void InstallImageFileTest();

// Builds the table and publishes its four dictionaries together.
void Init();
// Type name -> primary code; type name -> primary extension; code -> type
// name; extension -> type name. Each builds the table on first need. Keys
// ignore letter case; the dictionaries must not be changed.
DictionaryRef GetTypeList();
DictionaryRef GetExList();
DictionaryRef GetRvTypeList();
DictionaryRef GetRvExList();

// How many times the table was built (for tests of the one-time build).
int BuildCount();

} // namespace kavio::FileTypeMng
