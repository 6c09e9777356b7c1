// The table of named transitions: every listed name builds a transition whose
// name comes back, names ignore letter case, the page curl is built though
// not listed, unknown names build nothing, the display names lists show, and
// the values each sub-filter gives its filter over a transition's time.
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/PointVector.h"
#include "messages/MC.h"
#include "slideshow/MivoSlideshowMng.h"
#include "slideshow/SlideTransitions.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>
#include <array>
#include <typeinfo>

using namespace kavio;
using ZbCoreImage::ZbCITransitionRef;

namespace {

// The current value of a number input of the sub-filter's filter.
double Animated(const ZbCITransitionRef& t) {
    // Which input moves differs by sub-filter (radius, EV, scale, amount), so the key comes from
    // TweenPropName. The transition must have a sub-filter, because nothing here checks for one.
    const auto& sub = t->SubFilter();
    return sub->Filter()->GetCIFilter()->valueForKey(sub->TweenPropName).AsNumber().doubleValue();
}

} // namespace

TEST(TransitionCatalogueTest, ListedNamesBuildTransitionsThatNameThemselvesBack) {
    const QStringList names = MivoSlideshowMng::TransitionNames();
    // The whole list is compared, so its order counts as well as its members. The settings
    // dialog's tests choose rows by index, and row 7 has to stay CICrystallize.
    EXPECT_EQ(names, (QStringList{"CIDissolveTransition", "CIModTransition", "CIFlashTransition", "CIGaussianBlur",
                                  "CIZoomBlur", "CIExposureAdjust", "CIBloom", "CICrystallize", "CIPixellate"}));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const ZbCITransitionRef t = MivoSlideshowMng::TransitionForName(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(MivoSlideshowMng::NameForTransition(t), name);
        // Letter case does not matter; every call makes new objects.
        const ZbCITransitionRef lower = MivoSlideshowMng::TransitionForName(name.toLower());
        ASSERT_TRUE(lower);
        // This compares pointers: two objects with equal content still pass, one shared object
        // does not.
        EXPECT_NE(lower, t);
        EXPECT_EQ(MivoSlideshowMng::NameForTransition(lower), name);
        // Dereferencing gives typeid the dynamic class. All the sub-filter entries are dissolves
        // here, so only the name check above tells one of them from another.
        EXPECT_EQ(typeid(*lower), typeid(*t));
    }
    // A sub-filter always rides on a dissolve.
    const ZbCITransitionRef blur = MivoSlideshowMng::TransitionForName(QStringLiteral("CIGaussianBlur"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZbCIDissolveTransition>(blur));
    // GetFilterName answers for the carrying transition, while NameForTransition gives the
    // sub-filter's name, here CIGaussianBlur.
    EXPECT_EQ(blur->GetFilterName(), QStringLiteral("CIDissolveTransition"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZbCIFlashTransition>(MivoSlideshowMng::TransitionForName(QStringLiteral("CIFlashTransition"))));
}

TEST(TransitionCatalogueTest, ThePageCurlIsBuiltThoughNotListedAndOtherNamesBuildNothing) {
    const ZbCITransitionRef curl = MivoSlideshowMng::TransitionForName(QStringLiteral("cipagecurltransition"));
    ASSERT_TRUE(std::dynamic_pointer_cast<ZbCIPageCurlTransition>(curl));
    EXPECT_EQ(MivoSlideshowMng::NameForTransition(curl), QStringLiteral("CIPageCurlTransition"));
    EXPECT_FALSE(MivoSlideshowMng::TransitionNames().contains(QStringLiteral("CIPageCurlTransition")));
    // Its name in the user's language, as the others'.
    const std::pair<const char*, QString> names[] = {{"ja", QStringLiteral("ページカール")}, {"en", QStringLiteral("Page Curl")}};
    for (const auto& [language, name] : names) {
        // The scope lasts for one pass of the loop, and the curl is built inside it, so the name
        // is asked for while that language is set.
        test::ScopedLanguage scope(QString::fromLatin1(language));
        EXPECT_EQ(ZbCIPageCurlTransition().GetDisplayName(), name) << language;
    }
    // Near misses: a listed name cut short, one with a letter added and one with a leading space.
    // A name has to match as a whole and is not trimmed first.
    for (const char* name : {"", "CIDissolve", "CIGloom", "CIPixellateX", " CIBloom"})
        EXPECT_EQ(MivoSlideshowMng::TransitionForName(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(MivoSlideshowMng::NameForTransition(nullptr), QString());
}

TEST(TransitionCatalogueTest, ListsShowTheSubFiltersNamesOverTheDissolves) {
    // Set before the table below, because the MC texts are fetched while its rows are being built.
    test::ScopedLanguage ja;
    const std::vector<std::pair<const char*, QString>> rows = {
        {"CIDissolveTransition", MC::Act_Dissolve()}, {"CIModTransition", MC::Act_Mod()},
        {"CIFlashTransition", MC::Act_Flash()},       {"CIGaussianBlur", MC::Act_SoftFocus()},
        {"CIZoomBlur", MC::Act_ZoomBlur()},           {"CIExposureAdjust", MC::Act_ExposureAdjust()},
        {"CIBloom", MC::Act_Bloom()},                 {"CICrystallize", MC::Act_Crystallize()},
        {"CIPixellate", MC::Act_Pixellate()},
    };
    for (const auto& [name, shown] : rows)
        EXPECT_EQ(MivoSlideshowMng::TransitionForName(QString::fromLatin1(name))->GetDisplayName(), shown) << name;
    // The rows compare one lookup with another; this literal ties one of them to the text really
    // shown.
    EXPECT_EQ(MC::Act_SoftFocus(), QStringLiteral("ぼかし"));
}

TEST(TransitionCatalogueTest, SubFiltersSwellToTheirPeakAtHalfTimeAndBack) {
    struct Row {
        const char* name;
        const char* key;
        std::array<double, 6> values; // at t = 0, 0.1, 0.25, 0.5, 0.75, 1
    };
    // Each row is start + (peak - start) * f, with f = 0, 0.28, 0.625, 1, 0.625, 0 at the six
    // times. For CIBloom at 0.1 that is 0.1 + 19.9 * 0.28 = 5.672, and at 0.25 it is 0.1 + 19.9 *
    // 0.625 = 12.5375. A new peak therefore changes the four inner values of its row.
    const std::vector<Row> rows = {
        {"CICrystallize", "inputRadius", {1, 7.72, 16, 25, 16, 1}},
        {"CIExposureAdjust", "inputEV", {0, 1.4, 3.125, 5, 3.125, 0}},
        {"CIGaussianBlur", "inputRadius", {0, 0.84, 1.875, 3, 1.875, 0}},
        {"CIBloom", "inputRadius", {0.1, 5.672, 12.5375, 20, 12.5375, 0.1}},
        {"CIPixellate", "inputScale", {1, 9.12, 19.125, 30, 19.125, 1}},
        {"CIZoomBlur", "inputAmount", {1, 7.72, 16, 25, 16, 1}},
    };
    const double times[6] = {0, 0.1, 0.25, 0.5, 0.75, 1};
    for (const Row& r : rows) {
        const ZbCITransitionRef t = MivoSlideshowMng::TransitionForName(QString::fromLatin1(r.name));
        ASSERT_TRUE(t && t->SubFilter()) << r.name;
        EXPECT_EQ(t->SubFilter()->TweenPropName, QString::fromLatin1(r.key)) << r.name;
        for (int i = 0; i < 6; ++i) {
            // Setting the time is what moves the filter's input, so it has to come before the
            // value is read.
            t->inputTime(times[i]);
            EXPECT_NEAR(Animated(t), r.values[size_t(i)], 1e-9) << r.name << " at " << times[i];
        }
    }
    // The centred ones look at the middle of the picture.
    for (const char* name : {"CICrystallize", "CIPixellate", "CIZoomBlur"}) {
        const ZbCITransitionRef t = MivoSlideshowMng::TransitionForName(QString::fromLatin1(name));
        const Variant centre = t->SubFilter()->Filter()->GetSettings()->Lookup(QStringLiteral("inputCenter"), Variant());
        const auto point = centre.ObjectAs<ZbCoreImage::PointVector>();
        ASSERT_TRUE(point) << name;
        // A relative point counts in fractions of the picture, so 0.5, 0.5 is the middle at
        // whatever size.
        EXPECT_TRUE(point->IsRelative) << name;
        EXPECT_FLOAT_EQ(point->x, 0.5f);
        EXPECT_FLOAT_EQ(point->y, 0.5f);
    }
}

// A name carries no peak. The dissolve here is given a crystallize of 50, and the trip through its
// name brings back the table's 25.
TEST(TransitionCatalogueTest, ANameRebuildsTheTablesPeakNotAnotherOne) {
    auto t = std::make_shared<ZbCIDissolveTransition>();
    t->SetSubFilter(std::make_shared<ZbCICrystallizeSubFilter>(50));
    // Half time is where the input equals the peak itself, so the peak can be read off directly.
    t->inputTime(0.5);
    EXPECT_DOUBLE_EQ(Animated(t), 50);
    const ZbCITransitionRef rebuilt =
        MivoSlideshowMng::TransitionForName(MivoSlideshowMng::NameForTransition(t));
    rebuilt->inputTime(0.5);
    EXPECT_DOUBLE_EQ(Animated(rebuilt), 25);
}
