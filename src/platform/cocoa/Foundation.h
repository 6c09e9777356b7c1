// The Foundation values the rest of the program hands around: URLs, numbers
// and texts. Plain C++ values: copying one copies the value, nothing is
// counted or released.
//
// NSURL is also Core Foundation's URL (OSLib::CFURL names the same class):
// callers that knew both get one type with both sets of operations.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <cstdint>
#include <optional>
#include <variant>

namespace kavio::CocoaLibMod {

// A run of bytes held by value (the bytes are never read as text).
class NSData {
public:
    NSData() = default;
    // Data holding a copy of the bytes.
    static NSData dataWithBytes(const QByteArray& bytes) { return NSData(bytes); }

    int64_t length() const { return bytes_.size(); }
    // A copy of the bytes; nullopt for empty data.
    std::optional<QByteArray> getBytes() const;
    const QByteArray& Bytes() const { return bytes_; }

    friend bool operator==(const NSData&, const NSData&) = default;

private:
    explicit NSData(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QByteArray bytes_;
};

class NSURL {
public:
    // The empty URL: no text, every query gives empty text.
    NSURL() = default;

    // A URL from its text, or nullopt when the text is empty or no valid URL
    // (a space or another character that must be escaped, a bad escape).
    static std::optional<NSURL> URLWithString(const QString& text);
    // The same, giving the empty URL where URLWithString gives nullopt.
    static NSURL CFURLCreateWithString(const QString& text);
    // The "file:" URL of a path. A relative path is taken from the current
    // folder. Non-ASCII characters and characters special in URLs are
    // percent-escaped.
    static NSURL fileURLWithPath(const QString& path);
    // The same from the exact bytes of a path: a name that is not valid
    // UTF-8 keeps its bytes (as escapes) and FileSystemPathBytes gives them
    // back unchanged.
    static NSURL FileURLWithPathBytes(const QByteArray& path);

    bool IsEmpty() const { return text_.isEmpty(); }
    bool isFileURL() const;
    // The URL's whole text as it was made.
    QString absoluteString() const { return text_; }
    // The path part with its percent escapes left in place; empty for the
    // empty URL.
    QString CopyPath() const;
    // The path part decoded, in Core Foundation's path style: 0 POSIX (a
    // trailing "/" dropped, except for the root). The styles 1 (HFS) and 2
    // (Windows) name no path on this system and raise
    // UnsupportedOperationException; other numbers InvalidArgumentException.
    // Empty for the empty URL.
    QString CopyFileSystemPath(int style) const;
    // The decoded path as the file system's bytes (POSIX style).
    QByteArray FileSystemPathBytes() const;

    const QUrl& ToQUrl() const { return url_; }

    // Bookmark data of the existing file or folder this "file:" URL names
    // (the record AliasMng describes); nullopt for other URLs, a missing
    // item or a path too long for a record.
    std::optional<NSData> bookmarkData() const;
    // The "file:" URL of the item bookmark data refers to, found again after
    // a rename within its folder; nullopt for data that is no record or an
    // item that cannot be found.
    static std::optional<NSURL> URLByResolvingBookmarkData(const NSData& data);

    friend bool operator==(const NSURL& a, const NSURL& b) { return a.text_ == b.text_; }

private:
    NSURL(QString text, QUrl url) : text_(std::move(text)), url_(std::move(url)) {}

    QString text_;
    QUrl url_;
};

// A number as Foundation keeps it: a whole number or a floating-point one.
class NSNumber {
public:
    NSNumber() = default;
    static NSNumber numberWithFloat(float value) { return NSNumber(double(value)); }
    static NSNumber numberWithDouble(double value) { return NSNumber(value); }
    static NSNumber numberWithLong(int64_t value) { return NSNumber(value); }

    bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
    double doubleValue() const;
    // Truncated toward zero, limited to the 64-bit range (NaN gives 0).
    int64_t longValue() const;
    // "5", "2.5": the shortest text that reads back as the same number.
    QString Description() const;

    friend bool operator==(const NSNumber& a, const NSNumber& b) { return a.v_ == b.v_; }

private:
    explicit NSNumber(double v) : v_(v) {}
    explicit NSNumber(int64_t v) : v_(v) {}
    std::variant<int64_t, double> v_ = int64_t(0);
};

class NSString {
public:
    NSString() = default;
    static NSString stringWithString(const QString& text) { return NSString(text); }
    QString ZbString() const { return text_; }
    friend bool operator==(const NSString&, const NSString&) = default;

private:
    explicit NSString(QString text) : text_(std::move(text)) {}
    QString text_;
};

} // namespace kavio::CocoaLibMod
