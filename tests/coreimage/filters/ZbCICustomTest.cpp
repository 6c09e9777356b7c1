// The filter chain and the HSV chain: members and their settings entries,
// setters by index, linking, archives with gaps and of other classes, and a
// restored HSV chain that keeps two members through repeated restores.
#include "FilterFixtures.h"

#include "core/archive/DictionaryServices.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/ZbCICustom.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

// Keeps the order in which the dictionary lists its keys, so comparisons with a list check the
// order of the entries as well as their names.
QStringList Keys(const DictionaryRef& d) {
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    return keys;
}

QStringList MemberNames(const ZbCICustom& chain) {
    QStringList names;
    for (const ZbCIFilterRef& m : chain.Members()) names << m->GetFilterName();
    return names;
}

double Input(const ZbCIFilterRef& member, const char* key) {
    return member->GetCIFilter()->valueForKey(QString::fromLatin1(key)).AsNumber().doubleValue();
}

// Exposes the protected append for a chain test.
class OpenChain : public ZbCICustom {
public:
    using ZbCICustom::AppendFilter;
    using ZbCICustom::ZbCICustom;
};

} // namespace

TEST(ZbCICustomTest, HsvChainHoldsHueThenColourControls) {
    ZbCustomCIHSVAdjust hsv;
    EXPECT_EQ(MemberNames(hsv), (QStringList{"CIHueAdjust", "CIColorControls"}));
    EXPECT_EQ(Keys(hsv.GetSettings()), (QStringList{"class:ZbCustomCIHSVAdjust", "Filters.0", "Filters.1"}));
    EXPECT_EQ(hsv.DisplayName, MC::Act_AdjustColor());
    EXPECT_EQ(hsv.GetFilterName(), QString());
    // The chain has no filter name of its own, yet it answers for its Core Image filter with that
    // of its first member.
    EXPECT_EQ(hsv.GetCIFilter(), hsv.Members()[0]->GetCIFilter());

    // Saturation and brightness go to the colour controls at index 1 and hue to the hue filter at
    // index 0. The setters are called in another order than the members stand in, so the target
    // cannot depend on the order of calls.
    hsv.InputSat(1.5);
    hsv.InputVal(-0.25);
    hsv.InputHue(0.5);
    EXPECT_EQ(Input(hsv.Members()[1], "inputSaturation"), 1.5);
    EXPECT_EQ(Input(hsv.Members()[1], "inputBrightness"), -0.25);
    EXPECT_EQ(Input(hsv.Members()[1], "inputContrast"), 1.0);
    EXPECT_EQ(Input(hsv.Members()[0], "inputAngle"), 0.5);
    EXPECT_EQ(Keys(hsv.Members()[0]->GetSettings()).size(), 4); // tag, names, inputAngle

    // With two members the valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside.
    // The archive is compared afterwards to show that a refused call has left the second member
    // unchanged.
    const QByteArray second = hsv.Members()[1]->Archive();
    EXPECT_THROW(hsv.SetValueForKey(0.5, QStringLiteral("inputSaturation"), 2), OutOfBoundsException);
    EXPECT_THROW(hsv.SetValueForKey(0.5, QStringLiteral("inputSaturation"), -1), OutOfBoundsException);
    EXPECT_EQ(hsv.Members()[1]->Archive(), second);

    // Without an index the first member receives the value.
    hsv.SetValueForKey(0.25, QStringLiteral("inputAngle"));
    EXPECT_EQ(Input(hsv.Members()[0], "inputAngle"), 0.25);
    hsv.AppendWithFilterName(QStringLiteral("CISepiaTone"));
    // An entry's number is the member's index, so the third member is recorded as Filters.2.
    EXPECT_EQ(Keys(hsv.GetSettings()).last(), QStringLiteral("Filters.2"));
}

TEST(ZbCICustomTest, LinkingAndOutputsOfChains) {
    // Input, output and unindexed setters all need a first member, so a chain without members
    // raises on each of them and does not pass the image through.
    ZbCICustom empty(QStringLiteral("empty"));
    const auto image = CocoaLibMod::CIImage::ImageWithZbPicture(test::SolidPicture(8, 8, Qt::gray));
    EXPECT_THROW(empty.SetInputCIImage(image), OutOfBoundsException);
    EXPECT_THROW(empty.GetOutputCIImage(), OutOfBoundsException);
    EXPECT_THROW(empty.SetValueForKey(1.0, QStringLiteral("inputEV")), OutOfBoundsException);

    OpenChain one(QStringLiteral("one"));
    const auto gamma = std::make_shared<ZbCIGammaAdjust>();
    one.AppendFilter(gamma);
    EXPECT_THROW(one.SetInputCIImage(nullptr), NilObjectException);
    one.SetInputCIImage(image);
    // The first member must hold the very image given to the chain.
    EXPECT_EQ(gamma->GetCIFilter()->valueForKey(QStringLiteral("inputImage")).AsImage(), image);
    EXPECT_EQ(Keys(gamma->GetSettings()).size(), 3); // the image is not recorded
    const Picture picture = test::NoisyPicture(20, 10, 3);
    // Both sides of the comparison use new gamma filters, as the one above is already linked to
    // the other image.
    const auto alone = std::make_shared<ZbCIGammaAdjust>();
    const auto chain = std::make_shared<OpenChain>(QStringLiteral("one"));
    chain->AppendFilter(std::make_shared<ZbCIGammaAdjust>());
    EXPECT_EQ(test::Render(chain, picture), test::Render(alone, picture));
}

TEST(ZbCICustomTest, ArchivedChainComesBackWithItsMembersInOrder) {
    const auto chain = std::make_shared<ZbCICustom>(QStringLiteral("mine"));
    chain->AppendWithFilterName(QStringLiteral("CIExposureAdjust"));
    chain->AppendWithFilterName(QStringLiteral("CIGammaAdjust"));
    chain->SetValueForKey(-0.5, QStringLiteral("inputEV"), 0);
    chain->SetValueForKey(1.8, QStringLiteral("inputPower"), 1);

    // This chain starts without members and without a display name. The name "mine" is not part of
    // the archive, so it stays empty after the restore while the two archives are still equal.
    const auto back = std::make_shared<ZbCICustom>();
    back->InitWithArchive(chain->Archive());
    EXPECT_EQ(MemberNames(*back), (QStringList{"CIExposureAdjust", "CIGammaAdjust"}));
    EXPECT_EQ(Input(back->Members()[0], "inputEV"), -0.5);
    EXPECT_EQ(Input(back->Members()[1], "inputPower"), 1.8);
    // Members appended by filter name are plain bindings and come back as such, not as the
    // specific class that exists for gamma.
    EXPECT_EQ(back->Members()[0]->FullTypeName(), QStringLiteral("ZbCoreImage.ZbCIFilter"));
    EXPECT_EQ(back->DisplayName, QString());
    EXPECT_EQ(back->Archive(), chain->Archive());
    const Picture picture = test::NoisyPicture(30, 20, 9);
    EXPECT_EQ(test::Render(back, picture), test::Render(chain, picture));
}

TEST(ZbCICustomTest, RestoreStopsAtAGapAndRefusesOtherClasses) {
    ZbCICustom probe;
    // The dictionary is made from a chain so that it carries the class tag that a restore checks.
    // The entries are then written by hand, because appending numbers them without gaps.
    const DictionaryRef d = DictionaryServices::CreateSignedDict(probe);
    d->SetValue(QStringLiteral("Filters.0"), Variant(ObjectRef(test::Bound(QStringLiteral("CIGammaAdjust")))));
    d->SetValue(QStringLiteral("Filters.2"), Variant(ObjectRef(test::Bound(QStringLiteral("CISepiaTone")))));
    ZbCICustom gap;
    gap.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    // The restore counts up from 0 and ends at the first number that has no entry. Filters.1 is
    // absent, so the sepia filter under Filters.2 is never reached.
    EXPECT_EQ(MemberNames(gap), QStringList{"CIGammaAdjust"});

    // A value that is no filter is skipped and the count goes on.
    d->SetValue(QStringLiteral("Filters.1"), 7.0);
    ZbCICustom skipped;
    skipped.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    // Entry numbers and member indexes part here: the sepia filter is stored under Filters.2 but
    // becomes member 1.
    EXPECT_EQ(MemberNames(skipped), (QStringList{"CIGammaAdjust", "CISepiaTone"}));

    ZbCustomCIHSVAdjust hsv;
    ZbCICustom other;
    // The HSV chain derives from ZbCICustom, but its archive bears its own class tag. The tag has
    // to match exactly, so the base class refuses it and stays empty.
    other.InitWithArchive(hsv.Archive());
    EXPECT_TRUE(other.Members().empty());
    ZbCustomCIHSVAdjust refusing;
    refusing.InitWithArchive(skipped.Archive());
    // In the other direction the refused archive must not cost the chain the two members it was
    // constructed with.
    EXPECT_EQ(MemberNames(refusing), (QStringList{"CIHueAdjust", "CIColorControls"}));
}

TEST(ZbCICustomTest, HsvChainKeepsTwoMembersAndItsPixelsThroughRestores) {
    auto hsv = std::make_shared<ZbCustomCIHSVAdjust>();
    hsv->InputHue(0.7);
    hsv->InputSat(1.6);
    hsv->InputVal(0.1);
    const Picture picture = test::NoisyPicture(40, 30, 11);
    // Rendered once, before the first restore. Every cycle is compared with this image and not
    // with the one before it, so small losses cannot add up unnoticed.
    const QImage expected = test::Render(hsv, picture);
    ZbCIFilterRef current = hsv;
    // The constructor already creates both members, so a restore that appended the archived ones
    // would give four. Each cycle starts from the result of the last, which also shows errors that
    // appear only when a restored chain is archived again.
    for (int cycle = 1; cycle <= 3; ++cycle) {
        const ZbCIFilterRef back = test::Rebuilt(*current);
        ASSERT_TRUE(back);
        // Rebuilt returns the base type. The cast checks that the archive service has made an HSV
        // chain and not a general chain with the same members.
        const auto chain = std::dynamic_pointer_cast<ZbCustomCIHSVAdjust>(back);
        ASSERT_TRUE(chain) << cycle;
        EXPECT_EQ(MemberNames(*chain), (QStringList{"CIHueAdjust", "CIColorControls"})) << cycle;
        EXPECT_EQ(Keys(chain->GetSettings()), (QStringList{"class:ZbCustomCIHSVAdjust", "Filters.0", "Filters.1"}));
        EXPECT_EQ(test::Render(chain, picture), expected) << cycle;
        // The setters reach the restored members.
        EXPECT_EQ(Input(chain->Members()[1], "inputSaturation"), 1.6);
        current = chain;
    }
}
