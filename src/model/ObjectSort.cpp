#include "model/ObjectSort.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "runtime/Clock.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("ObjectSort");

QCollator& Collator() {
    thread_local QCollator collator = [] {
        // The "C" locale collates by code point and would ignore the case
        // setting; folder listings use the same stand-in.
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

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
        auto packed = [](const Color& c) {
            return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
        };
        return Three(packed(ca), packed(cb));
    }
    case Variant::TypeDate:
        return Three(a.DateValue().toMSecsSinceEpoch(), b.DateValue().toMSecsSinceEpoch());
    case Variant::TypeObject:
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

int ObjectSort::CompareText(const QString& a, const QString& b) { return Collator().compare(a, b); }

bool ObjectSort::Accepts(const Variant& key) const {
    const int keyType = key.VarType();
    // Our integers are 64 bits wide: the integer type stands for both widths.
    const int declared = varTypeOfKey_ == KeyInt64 ? KeyInteger : varTypeOfKey_;
    if (keyType == declared || (declared == KeyDouble && keyType == KeyInteger)) return true;
    ErrMng::LogError(kSender, MC::FillMsg(MC::Msg_ObjectSort_ExpectedKeyTypeIsNotMatchForParamType(),
                                          QString::number(varTypeOfKey_), QString::number(keyType)));
    return false;
}

ObjectSort::Entry ObjectSort::FormOf(const Variant& key) const {
    Entry e;
    switch (form_) {
    case Form::Number:
        e.number = key.DoubleValue();
        break;
    case Form::Text:
        e.text = key.StringValue();
        break;
    case Form::Other:
        e.other = key;
        break;
    }
    return e;
}

void ObjectSort::AddObjWithKey(const Variant& obj, const Variant& key) {
    if (!Accepts(key)) return;
    objs_.push_back(obj);
    keys_.push_back(key);
    forms_.push_back(FormOf(key));
}

int ObjectSort::Compare(const Entry& a, const Entry& b) const {
    switch (form_) {
    case Form::Number:
        return Three(a.number, b.number);
    case Form::Text:
        return Collator().compare(a.text, b.text);
    case Form::Other:
        break;
    }
    return CompareOther(a.other, b.other);
}

void ObjectSort::Sort() {
    const double start = Clock::Microseconds();
    const size_t n = keys_.size();
    if (n > 1) {
        std::vector<size_t> order(n);
        std::iota(order.begin(), order.end(), size_t(0));
        if (form_ == Form::Number) {
            // NaN would break the strict weak order: it sorts after every number.
            std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
                const double x = forms_[a].number, y = forms_[b].number;
                if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
                return x < y;
            });
        } else if (form_ == Form::Text) {
            QCollator& collator = Collator();
            std::stable_sort(order.begin(), order.end(), [this, &collator](size_t a, size_t b) {
                return collator.compare(forms_[a].text, forms_[b].text) < 0;
            });
        } else {
            std::stable_sort(order.begin(), order.end(),
                             [this](size_t a, size_t b) { return Compare(forms_[a], forms_[b]) < 0; });
        }
        std::vector<Variant> objs(n), keys(n);
        std::vector<Entry> forms(n);
        for (size_t i = 0; i < n; ++i) {
            objs[i] = std::move(objs_[order[i]]);
            keys[i] = std::move(keys_[order[i]]);
            forms[i] = std::move(forms_[order[i]]);
        }
        objs_.swap(objs);
        keys_.swap(keys);
        forms_.swap(forms);
    }
    LogMng::AddToLog(kSender, FormatNumber((Clock::Microseconds() - start) / 1000.0, QStringLiteral("#####.0ms")));
}

Variant ObjectSort::GetObjAtIndex(int index) const {
    if (index < 0 || index >= Count()) return Variant();
    return objs_[size_t(index)];
}

Variant ObjectSort::GetKeyAtIndex(int index) const {
    if (index < 0 || index >= Count()) return Variant();
    return keys_[size_t(index)];
}

} // namespace kavio
