// CFMutableString: a text that can be brought into one of the four Unicode
// normalisation forms in place, under Core Foundation's form numbers. Names
// that must compare equal whatever form the file system or the user gave
// them go through it (decomposed, form 0, is what the file model compares).
#pragma once

#include <QtCore/QString>

namespace kavio::OSLib {

class CFMutableString {
public:
    // Core Foundation's normalisation form numbers.
    enum NormalizationForm : int {
        kCFStringNormalizationFormD = 0,  // canonical decomposition
        kCFStringNormalizationFormKD = 1, // compatibility decomposition
        kCFStringNormalizationFormC = 2,  // canonical composition
        kCFStringNormalizationFormKC = 3, // compatibility composition
    };

    explicit CFMutableString(const QString& text) : text_(text) {}

    // Normalises the text in place. A form number outside 0-3 raises
    // InvalidArgumentException and leaves the text as it was.
    void Normalize(int form);

    // The current text.
    QString ZbToString() const { return text_; }

private:
    QString text_;
};

} // namespace kavio::OSLib
