/*
 * Maps Core Foundation's form numbers to Qt's and normalises the held text with the result.
 */
#include "platform/corefoundation/CFMutableString.h"

#include "runtime/RuntimeException.h"

namespace kavio::OSLib {

void CFMutableString::Normalize(int form) {
    QString::NormalizationForm qtForm;
    switch (form) {
    case kCFStringNormalizationFormD: qtForm = QString::NormalizationForm_D; break;
    case kCFStringNormalizationFormKD: qtForm = QString::NormalizationForm_KD; break;
    case kCFStringNormalizationFormC: qtForm = QString::NormalizationForm_C; break;
    case kCFStringNormalizationFormKC: qtForm = QString::NormalizationForm_KC; break;
    default:
        throw InvalidArgumentException(
            QStringLiteral("CFMutableString.Normalize: no normalisation form %1 (0 D, 1 KD, 2 C, 3 KC)").arg(form));
    }
    // Reached only with a known form, so a bad number leaves the text untouched. Form 0 turns
    // U+00E9 into "e" plus U+0301; form 2 joins them again.
    text_ = text_.normalized(qtForm);
}

} // namespace kavio::OSLib
