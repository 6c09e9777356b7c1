/*
 * Sorts pairs through a list of places. Adding a pair checks the key's type, records its place in
 * order_ and stores its number or text in the array the sorter's form compares. Sort rearranges
 * order_ and the getters read through it, so before a Sort they answer in the order of adding. The
 * static functions run the same number and text sorts over arrays the caller keeps. Long lists are
 * compared on several threads at once, so the comparisons must only read what they share.
 */
#include "model/ObjectSort.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "model/ParallelWork.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/NameSort.h"
#include "runtime/Clock.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kObjectSortSender = QStringLiteral("ObjectSort");

template <class T>
int Three(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The variant comparison of two values of one kind that is neither number nor
// text: Booleans false before true, colours by their components, dates by
// time, objects by identity (an arbitrary but fixed order), nil equal.
int CompareOther(const Variant& a, const Variant& b) {
    const int ta = a.VarType(), tb = b.VarType();
    if (ta != tb) return Three(ta, tb);
    switch (ta) {
    case Variant::TypeBoolean:
        return Three(int(a.BooleanValue()), int(b.BooleanValue()));
    case Variant::TypeColor: {
        const Color ca = a.ColorValue(), cb = b.ColorValue();
        // Alpha fills the top byte, so it decides first, then red, green and blue: alpha 0 with
        // pure red packs to 0x00FF0000 and sorts before alpha 1 with black, 0x01000000.
        auto packed = [](const Color& c) {
            return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
        };
        return Three(packed(ca), packed(cb));
    }
    case Variant::TypeDate:
        return Three(a.DateValue().toMSecsSinceEpoch(), b.DateValue().toMSecsSinceEpoch());
    case Variant::TypeObject:
        // std::less orders unrelated pointers consistently, which the built-in < does not promise.
        return std::less<const Object*>()(a.ObjectValue().get(), b.ObjectValue().get())
                   ? -1
                   : (a.ObjectValue().get() == b.ObjectValue().get() ? 0 : 1);
    case Variant::TypeInteger:
    case Variant::TypeDouble:
        return Three(a.DoubleValue(), b.DoubleValue());
    case Variant::TypeString:
        return ObjectSort::CompareText(a.StringValue(), b.StringValue());
    default:
        return 0;
    }
}

} // namespace

ObjectSort::ObjectSort(int varTypeOfKey)
    : varTypeOfKey_(varTypeOfKey),
      form_(varTypeOfKey == KeyInteger || varTypeOfKey == KeyInt64 || varTypeOfKey == KeyDouble
                ? Form::Number
                : (varTypeOfKey == KeyString ? Form::Text : Form::Other)) {}

ObjectSort::~ObjectSort() = default;

int ObjectSort::CompareText(const QString& a, const QString& b) { return BasicFileInfo::NameCollator().compare(a, b); }

bool ObjectSort::Accepts(const Variant& key) const {
    const int keyType = key.VarType();
    // Our integers are 64 bits wide: the integer type stands for both widths.
    const int declared = varTypeOfKey_ == KeyInt64 ? KeyInteger : varTypeOfKey_;
    // A sorter for type 3 has declared 2 here and so takes integer keys; one for type 5 takes 2
    // and 5, while one for type 2 refuses 5.
    if (keyType == declared || (declared == KeyDouble && keyType == KeyInteger)) return true;
    ErrMng::LogError(kObjectSortSender, MC::FillMsg(MC::Msg_ObjectSort_ExpectedKeyTypeIsNotMatchForParamType(),
                                          QString::number(varTypeOfKey_), QString::number(keyType)));
    return false;
}

void ObjectSort::Reserve(size_t count) {
    objs_.reserve(count);
    keys_.reserve(count);
    order_.reserve(count);
    if (form_ == Form::Number) numbers_.reserve(count);
    if (form_ == Form::Text) texts_.reserve(count);
}

// The check comes before the first push, so a refused key leaves the arrays in step and one place
// names the same pair in each. The place is the size of keys_ before this key joins it, and the
// number or text is read before the key is moved away.
void ObjectSort::AddObjWithKey(Variant obj, Variant key) {
    if (!Accepts(key)) return;
    order_.push_back(uint32_t(keys_.size()));
    if (form_ == Form::Number) numbers_.push_back(key.DoubleValue());
    if (form_ == Form::Text) texts_.push_back(key.StringValue());
    objs_.push_back(std::move(obj));
    keys_.push_back(std::move(key));
}

namespace {

void ByNumber(std::vector<uint32_t>& places, const std::vector<double>& numbers) {
    // NaN would break the strict weak order: it sorts after every number.
    ParallelWork::StableSort(places, [&numbers](uint32_t a, uint32_t b) {
        const double x = numbers[a], y = numbers[b];
        // Two NaNs answer false both ways and so count as equal. Keys NaN, 2, 1 at places 0, 1, 2
        // end as places 2, 1, 0.
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return x < y;
    });
}

// IsSorted asks whether a later place is less than the one before it, so equal neighbours pass as
// ordered, just as a stable sort would leave them.
template <class Less>
void SortedOrNot(std::vector<uint32_t>& places, Less less) {
    // A folder listed by name and sorted by name is in order already: one
    // pass instead of a sort.
    if (!ParallelWork::IsSorted(places, less)) ParallelWork::StableSort(places, less);
}

void ByText(std::vector<uint32_t>& places, const std::vector<QString>& texts) {
    // Texts of printable ASCII alone compare by the collator's ranks of their
    // characters, the same answers without the collator.
    const BasicFileInfo::AsciiNameOrder* ascii = BasicFileInfo::AsciiNameOrder::Get();
    // One text that is not covered clears ascii, which ends the loop and sends the whole list to
    // the collator, so a single rule compares every pair of a sort.
    for (size_t i = 0; ascii && i < places.size(); ++i)
        if (!BasicFileInfo::AsciiNameOrder::Covers(texts[places[i]])) ascii = nullptr;
    if (ascii) {
        SortedOrNot(places, [&texts, ascii](uint32_t a, uint32_t b) { return ascii->Compare(texts[a], texts[b]) < 0; });
        return;
    }
    // Each thread compares with its own collator.
    SortedOrNot(places, [&texts](uint32_t a, uint32_t b) {
        return BasicFileInfo::NameCollator().compare(texts[a], texts[b]) < 0;
    });
}

void LogTime(double start) {
    LogMng::AddToLog(kObjectSortSender, FormatNumber((Clock::Microseconds() - start) / 1000.0, QStringLiteral("#####.0ms")));
}

} // namespace

// The places may be a part of the keys, but each must be below numbers.size(), as the comparison
// indexes without a check.
void ObjectSort::SortPlacesByNumber(std::vector<uint32_t>& places, const std::vector<double>& numbers) {
    const double start = Clock::Microseconds();
    ByNumber(places, numbers);
    LogTime(start);
}

void ObjectSort::SortPlacesByText(std::vector<uint32_t>& places, const std::vector<QString>& texts) {
    const double start = Clock::Microseconds();
    ByText(places, texts);
    LogTime(start);
}

// Can run again after more pairs are added: those stand at the end of order_ and the sort is
// stable, so equal keys still keep the order of adding.
void ObjectSort::Sort() {
    const double start = Clock::Microseconds();
    if (order_.size() > 1) {
        switch (form_) {
        case Form::Number:
            ByNumber(order_, numbers_);
            break;
        case Form::Text:
            ByText(order_, texts_);
            break;
        case Form::Other:
            std::stable_sort(order_.begin(), order_.end(),
                             [this](uint32_t a, uint32_t b) { return CompareOther(keys_[a], keys_[b]) < 0; });
            break;
        }
    }
    LogTime(start);
}

Variant ObjectSort::GetObjAtIndex(int index) const {
    if (index < 0 || index >= Count()) return Variant();
    // Keys 30, 10, 20 sort to order_ 1, 2, 0, so index 0 answers objs_[1], the object added with
    // 10.
    return objs_[order_[size_t(index)]];
}

Variant ObjectSort::GetKeyAtIndex(int index) const {
    if (index < 0 || index >= Count()) return Variant();
    return keys_[order_[size_t(index)]];
}

} // namespace kavio
