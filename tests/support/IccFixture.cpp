#include "support/IccFixture.h"

#include <QtCore/QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <lcms2.h>
#include <vector>
#include <zlib.h>

namespace kavio::test {

namespace {

// What libpng looks for (its table of known sRGB profiles).
constexpr int kLength = 3144;
constexpr uint32_t kAdler = 0xf784f3fbu;
constexpr uint32_t kCrc = 0x182ea552u;
constexpr int kAdlerModulus = 65521;

// The filler tag's parts, as offsets into it: switches that change the CRC
// but not the Adler sum, the bytes that set the Adler sum's low half, and the
// byte pairs that set its high half.
constexpr int kSwitchGroups = 8; // four bytes each, eight switchable bits
constexpr int kLowSumAt = 4 * kSwitchGroups;
constexpr int kHighSumFarAt = 400;  // pairs 256 bytes apart
constexpr int kHighSumNearAt = 1000; // pairs of neighbours
constexpr int kFillerMin = kHighSumNearAt + 8;
constexpr unsigned char kFill = 128;

QByteArray Be32(uint32_t v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray Fixed(double v) { return Be32(uint32_t(int32_t(std::lround(v * 65536.0)))); }

QByteArray Xyz(double x, double y, double z) { return QByteArray("XYZ \0\0\0\0", 8) + Fixed(x) + Fixed(y) + Fixed(z); }

QByteArray Description() {
    const QByteArray ascii("sRGB IEC61966-2.1", 18); // with its terminating zero
    // ASCII part, then empty Unicode and ScriptCode parts.
    return QByteArray("desc\0\0\0\0", 8) + Be32(uint32_t(ascii.size())) + ascii + Be32(0) + Be32(0) +
           QByteArray(3 + 67, '\0');
}

QByteArray Gamma22() { return QByteArray("curv\0\0\0\0", 8) + Be32(1) + QByteArray("\x02\x33\0\0", 4); }

QByteArray Header() {
    QByteArray h(128, '\0');
    qToBigEndian(uint32_t(kLength), h.data());
    qToBigEndian(uint32_t(0x02100000), h.data() + 8); // version 2.1
    h.replace(12, 12, "mntrRGB XYZ ");
    const uint16_t date[] = {1998, 2, 9, 6, 49, 0};
    for (int i = 0; i < 6; ++i) qToBigEndian(date[i], h.data() + 24 + 2 * i);
    h.replace(36, 4, "acsp");
    // Rendering intent 0 (perceptual) at 64; the D50 illuminant at 68.
    h.replace(68, 12, Fixed(0.9642) + Fixed(1.0) + Fixed(0.8249));
    return h;
}

// The profile with its filler tag at kFill, the switches off; `filler` is
// where that tag starts.
QByteArray Unadjusted(int* filler) {
    struct Tag {
        const char* signature;
        QByteArray body;
    };
    const std::vector<Tag> tags = {{"desc", Description()},
                                   {"wtpt", Xyz(0.9642, 1.0, 0.8249)},
                                   {"rXYZ", Xyz(0.4361, 0.2225, 0.0139)},
                                   {"gXYZ", Xyz(0.3851, 0.7169, 0.0971)},
                                   {"bXYZ", Xyz(0.1431, 0.0606, 0.7141)},
                                   {"rTRC", Gamma22()}};
    const int count = int(tags.size()) + 3; // gTRC and bTRC share rTRC's curve; the filler
    const int dataAt = 128 + 4 + 12 * count;
    QByteArray table = Be32(uint32_t(count)), data;
    const auto entry = [&table](const char* signature, int at, int size) {
        table += QByteArray(signature, 4) + Be32(uint32_t(at)) + Be32(uint32_t(size));
    };
    int curveAt = 0;
    for (const Tag& tag : tags) {
        const int at = dataAt + int(data.size());
        if (QByteArray(tag.signature) == "rTRC") curveAt = at;
        entry(tag.signature, at, int(tag.body.size()));
        data += tag.body;
        while (data.size() % 4) data += '\0';
    }
    entry("gTRC", curveAt, int(Gamma22().size()));
    entry("bTRC", curveAt, int(Gamma22().size()));
    *filler = dataAt + int(data.size());
    entry("kvfl", *filler, kLength - *filler);
    QByteArray profile = Header() + table + data + QByteArray(kLength - *filler, char(kFill));
    for (int g = 0; g < kSwitchGroups; ++g) profile.replace(*filler + 4 * g, 4, QByteArray("\x00\xff\xff\x00", 4));
    return profile;
}

uint32_t Adler(const QByteArray& b) {
    return uint32_t(adler32(1, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

uint32_t Crc(const QByteArray& b) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

void AddTo(QByteArray& b, int at, int delta) { b[at] = char(uint8_t(uint8_t(b[at]) + delta)); }

// Sets the Adler sum: the low half (1 + the sum of the bytes) by bytes each
// moved up to 127 from kFill; the high half (the sum of the bytes weighted by
// their distance from the end) by pairs that add c to one byte and take it
// from another k bytes further, which moves it by c × k and keeps the low half.
void SetAdler(QByteArray& p, int filler) {
    const auto low = [&p] { return int(Adler(p) & 0xffff); };
    const auto high = [&p] { return int(Adler(p) >> 16); };
    int lowDelta = ((int(kAdler & 0xffff) - low()) % kAdlerModulus + kAdlerModulus) % kAdlerModulus;
    if (lowDelta > kAdlerModulus / 2) lowDelta -= kAdlerModulus;
    for (int at = filler + kLowSumAt; lowDelta != 0; ++at) {
        const int c = std::max(-127, std::min(127, lowDelta));
        AddTo(p, at, c);
        lowDelta -= c;
    }
    const int highDelta = ((int(kAdler >> 16) - high()) % kAdlerModulus + kAdlerModulus) % kAdlerModulus;
    struct Part {
        int amount, distance, at;
    };
    for (Part part : {Part{highDelta / 256, 256, filler + kHighSumFarAt},
                      Part{highDelta % 256, 1, filler + kHighSumNearAt}}) {
        while (part.amount > 0) {
            const int c = std::min(127, part.amount);
            AddTo(p, part.at, c);
            AddTo(p, part.at + part.distance, -c);
            part.amount -= c;
            part.at += part.distance == 1 ? 2 : 1;
        }
    }
}

// Sets the CRC with the switches: bit k of switch group g flips bit k of its
// four bytes (0x00 0xff 0xff 0x00), which adds 2^k to two of them and takes it
// from the other two so that neither half of the Adler sum moves. A CRC is
// linear over GF(2): each switch XORs a fixed value into it, and the switches
// to turn on are found by elimination.
bool SetCrc(QByteArray& p, int filler) {
    constexpr int kSwitches = 8 * kSwitchGroups;
    const auto flip = [&p, filler](int s) {
        for (int i = 0; i < 4; ++i) p[filler + 4 * (s / 8) + i] = char(uint8_t(p[filler + 4 * (s / 8) + i]) ^ (1u << (s % 8)));
    };
    const uint32_t base = Crc(p);
    struct Row {
        uint32_t value = 0;
        uint64_t switches = 0;
    } rows[32];
    for (int s = 0; s < kSwitches; ++s) {
        flip(s);
        Row r{Crc(p) ^ base, uint64_t(1) << s};
        flip(s);
        for (int bit = 31; bit >= 0 && r.value; --bit) {
            if (!(r.value >> bit & 1u)) continue;
            if (!rows[bit].value) {
                rows[bit] = r;
                break;
            }
            r.value ^= rows[bit].value;
            r.switches ^= rows[bit].switches;
        }
    }
    Row want{base ^ kCrc, 0};
    for (int bit = 31; bit >= 0; --bit) {
        if (!(want.value >> bit & 1u)) continue;
        if (!rows[bit].value) return false;
        want.value ^= rows[bit].value;
        want.switches ^= rows[bit].switches;
    }
    for (int s = 0; s < kSwitches; ++s)
        if (want.switches >> s & 1u) flip(s);
    return true;
}

} // namespace

QByteArray KnownFaultySrgbProfile() {
    int filler = 0;
    QByteArray profile = Unadjusted(&filler);
    if (kLength - filler < kFillerMin) return {};
    SetAdler(profile, filler);
    if (!SetCrc(profile, filler)) return {};
    if (profile.size() != kLength || Adler(profile) != kAdler || Crc(profile) != kCrc) return {};
    return profile;
}

namespace {

// sRGB components 0 to 1 of the inks 0 to 1.
void PaperModel(const double ink[4], double rgb[3]) {
    // White paper: readers map the paper to white (a profile's tables say
    // colours relative to it).
    const double paper[3] = {1.0, 1.0, 1.0};
    // How much of each of red, green and blue each ink takes away.
    const double take[4][3] = {{0.9, 0.2, 0.3}, {0.15, 0.85, 0.15}, {0.02, 0.1, 0.9}, {0.9, 0.9, 0.9}};
    for (int i = 0; i < 3; ++i) {
        rgb[i] = paper[i];
        for (int n = 0; n < 4; ++n) rgb[i] *= 1.0 - take[n][i] * ink[n];
    }
}

// The CLUT's sampler: CMYK (16 bits) in, Lab (encoded) out, through the
// sRGB to Lab transform in `cargo`.
cmsInt32Number Sample(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const double ink[4] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
    double rgb[3];
    PaperModel(ink, rgb);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncodedV2(out, &lab);
    return TRUE;
}

} // namespace

QByteArray PaperCmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    // Version 2, as most CMYK profiles in use: its tables are used as they
    // stand for every intent (version 4's perceptual one maps the paper to
    // white and compensates the black point).
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "kavio test paper CMYK");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsWriteTag(p, cmsSigCopyrightTag, description);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, Sample, toLab, 0);
    // A lut16 holds curves around its table: identities here.
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(a2b, cmsAT_END, clut);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsPipelineFree(a2b);
    cmsMLUfree(description);
    cmsCloseProfile(p);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return bytes;
}

QColor PaperCmykColour(Inks inks) {
    const double ink[4] = {inks.c / 255.0, inks.m / 255.0, inks.y / 255.0, inks.k / 255.0};
    double rgb[3];
    PaperModel(ink, rgb);
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

} // namespace kavio::test
