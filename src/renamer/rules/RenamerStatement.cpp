/*
 * Turns a rule script into a list of elements and runs that list over one file's data to build a
 * new name. The constructor scans the script into bracketed texts, the keyword table makes an
 * element for each known one, and Append stores it behind the implicit element its neighbours call
 * for. Execute then walks the list with one current operand: a source replaces it, selectors and
 * actions work on it, and its text joins the result when the next source or the end is reached.
 * The element list and the pointer to its last element are shared by both phases, so Execute
 * relies on the order Append has set up.
 */
#include "renamer/rules/RenamerStatement.h"

#include "renamer/rules/RenamerAction.h"
#include "renamer/rules/RenamerOperand.h"
#include "renamer/rules/RenamerSelector.h"
#include "renamer/rules/RenamerSource.h"
#include "renamer/rules/RuleText.h"

#include <QtCore/QHash>
#include <algorithm>
#include <functional>

namespace kavio {

namespace {

enum class Kind { None, Source, Selector, Action };

// A null pointer and an element of no known base both give None. Append relies on that: an empty
// statement, whose lastElem_ is null, takes the same path as a start of script.
Kind KindOf(const RenamerElement* e) {
    if (!e) return Kind::None;
    if (dynamic_cast<const RenamerSource*>(e)) return Kind::Source;
    if (dynamic_cast<const RenamerSelector*>(e)) return Kind::Selector;
    if (dynamic_cast<const RenamerAction*>(e)) return Kind::Action;
    return Kind::None;
}

using Maker = std::function<RenamerElementPtr()>;

template <class T>
Maker Make() {
    return [] { return std::make_unique<T>(); };
}

// Built once at first use and shared by all statements. It holds makers rather than elements, so
// each statement owns fresh ones and no option or running state passes between scripts. The lookup
// compares exact bytes: a keyword with an extra space is unknown.
const QHash<QByteArray, Maker>& KeywordTable() {
    static const QHash<QByteArray, Maker> table = {
        {"作成日", Make<RenamerSource_CrDate>()},
        {"表示ファイル名", Make<RenamerSource_DispName>()},
        {"拡張子", Make<RenamerSource_Extension>()},
        {"ファイルサイズ", Make<RenamerSource_FileSize>()},
        {"修正日", Make<RenamerSource_ModDate>()},
        {"ファイル名", Make<RenamerSource_Name>()},
        {"文字列", Make<RenamerSource_Text>()},
        {"連番", Make<RenamerSource_Number>()},
        {"の後", Make<RenamerSelector_After>()},
        {"の前", Make<RenamerSelector_Brfore>()},
        {"の最初の要素", Make<RenamerSelector_First>()},
        {"の最後の要素", Make<RenamerSelector_Last>()},
        {"の左", Make<RenamerSelector_Left>()},
        {"の指定文字列", Make<RenamerSelector_Match>()},
        {"の数字部分", Make<RenamerSelector_Number>()},
        {"の右", Make<RenamerSelector_Right>()},
        {"の指定文字列以外", Make<RenamerSelector_UnMatch>()},
        {"を削除", Make<RenamerAction_Delete>()},
        {"を確定する", Make<RenamerAction_Fix>()},
        {"を桁揃えする", Make<RenamerAction_Format>()},
        {"を取出す", Make<RenamerAction_Get>()},
        {"を小文字にする", Make<RenamerAction_Lowercase>()},
        {"を置換える", Make<RenamerAction_Replace>()},
        {"を半角にする", Make<RenamerAction_ToSingleByte>()},
        {"を大文字にする", Make<RenamerAction_Uppercae>()},
    };
    return table;
}

const char32_t kOpenElement = U'[';
const char32_t kCloseElement = U']';
const char32_t kOpenText = U'「';
const char32_t kCloseText = U'」';

// An element text of the script and where its opening bracket stands.
struct ElementText {
    QByteArray text;
    int64_t position = 0;
};

RenamerErrorRef CompileError(int64_t type, int64_t position, const QString& message) {
    return std::make_shared<const RenamerError>(type, position, message);
}

} // namespace

RenamerStatement::RenamerStatement(const QString& script) {
    if (!script.isEmpty()) InitWithString(script);
}

// Works on units, not bytes, so the recorded positions count characters. "[ファイル名]「_」" gives
// "ファイル名" at 0 and "文字列:_" at 7, the index of the second opening bracket.
void RenamerStatement::InitWithString(const QString& script) {
    const RuleText::Units chars = RuleText::ToUnits(script.toUtf8());
    std::vector<ElementText> found;
    char32_t closer = 0; // none
    RuleText::Units collected;
    int64_t opened = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // Inside an element only its own closing bracket counts; any other character, opening
        // brackets included, is collected as text. "[の後:」]" therefore has 」 as its option.
        if (closer != 0) {
            if (c != closer) {
                collected.push_back(c);
                continue;
            }
            QByteArray text = RuleText::FromUnits(collected);
            // The prefix brings its own colon in front, so a colon the user typed stays in the
            // option: 「a:b」 becomes "文字列:a:b", which is cut into "文字列" and "a:b".
            if (closer == kCloseText) text.prepend("文字列:");
            found.push_back({text, opened});
            collected.clear();
            closer = 0;
        } else if (c == kOpenElement || c == kOpenText) {
            closer = c == kOpenElement ? kCloseElement : kCloseText;
            opened = int64_t(i);
        } else {
            CompileErr = CompileError(3, int64_t(i),
                                      QStringLiteral("コンテキストがありません：「 」または [ ]で囲われていない文字列があります。"));
            return;
        }
    }
    // The position given is the script's length, where the missing bracket was expected, not where
    // the element was opened: "[ファイル名" reports 6.
    if (closer != 0) {
        CompileErr = CompileError(3, int64_t(chars.size()), (closer == kCloseElement ? QStringLiteral("]") : QStringLiteral("」")) +
                                                                QStringLiteral("がありません"));
        return;
    }
    // Elements are made only after the whole script has been scanned, so a bracket error leaves
    // the list empty. An unknown keyword just skips its own element and the loop goes on.
    for (const ElementText& e : found) {
        if (RenamerElementPtr element = PrGetElementByElemString(e.text, e.position)) Append(std::move(element));
    }
}

// Searching for the colon as a byte is sound in UTF-8, where no byte of a multi-byte character
// equals an ASCII one.
RenamerElementPtr RenamerStatement::PrGetElementByElemString(const QByteArray& text, int64_t position) {
    const qsizetype colon = text.indexOf(':');
    const QByteArray keyword = colon < 0 ? text : text.left(colon);
    const auto it = KeywordTable().constFind(keyword);
    if (it == KeywordTable().constEnd()) {
        CompileErr = CompileError(2, position, QStringLiteral("不明な要素です : ") + QString::fromUtf8(text));
        return nullptr;
    }
    RenamerElementPtr element = it.value()();
    // Without a colon the element keeps the Options it was made with; with a colon and nothing
    // after it, Options is set to an empty text.
    if (colon >= 0) element->Options = text.mid(colon + 1);
    return element;
}

// Chooses the implicit element from the kinds of the last and the new element. For
// "[ファイル名][を小文字にする]" the source is followed by an action, so the list becomes source, Get,
// lowercase. A selector followed by an action needs nothing between them, nor do two actions in a
// row.
void RenamerStatement::Append(RenamerElementPtr element) {
    if (!element) return;
    const Kind last = KindOf(lastElem_);
    const Kind next = KindOf(element.get());
    RenamerElementPtr implicit;
    if (last == Kind::None) {
        if (next != Kind::Source) implicit = std::make_unique<RenamerSource_Text>();
    } else if (last == Kind::Source) {
        if (next != Kind::Selector) implicit = std::make_unique<RenamerAction_Get>();
    } else if (last == Kind::Selector) {
        if (next == Kind::Source) implicit = std::make_unique<RenamerAction_Get>();
    } else if (next != Kind::Action) {
        implicit = std::make_unique<RenamerAction_Fix>();
    }
    if (implicit) elems_.push_back(std::move(implicit));
    // Taken before the move empties `element`. The pointer stays good when the vector grows,
    // because the vector moves the owning pointers and not the elements.
    lastElem_ = element.get();
    elems_.push_back(std::move(element));
}

bool RenamerStatement::ReadsFacts() const {
    return std::any_of(elems_.begin(), elems_.end(), [](const RenamerElementPtr& element) {
        const auto* source = dynamic_cast<const RenamerSource*>(element.get());
        return source && source->ReadsFacts();
    });
}

QByteArray RenamerStatement::Execute(const FolderItem& file, const FileStat& facts, RenamerErrorReportable* reporter) {
    if (elems_.empty()) return {};
    const Kind lastKind = KindOf(elems_.back().get());
    // Once appended, the last element is an action, so later runs skip this step. After a source,
    // Append adds its own implicit Get as well: a script of one source grows from one element to
    // three at the first run.
    if (lastKind == Kind::Source || lastKind == Kind::Selector) Append(std::make_unique<RenamerAction_Get>());
    QByteArray result;
    result.reserve(64); // a file name's room: one allocation, not one per piece
    RenamerOperandPtr operand;
    for (const RenamerElementPtr& element : elems_) {
        RenamerElement* e = element.get();
        if (auto* source = dynamic_cast<RenamerSource*>(e)) {
            // A new source ends the group before it, so that group's text must be taken before the
            // operand is replaced. The last group has no source after it and is added behind the
            // loop.
            if (operand) result.append(operand->Source());
            operand = source->GetSourceOf(file, facts);
        } else if (auto* selector = dynamic_cast<RenamerSelector*>(e)) {
            selector->MakeSelectionOf(operand.get());
        } else if (auto* action = dynamic_cast<RenamerAction*>(e)) {
            action->RunActionFor(operand.get());
        }
    }
    if (operand) result.append(operand->Source());
    if (reporter) {
        // At most one error per element and run is reported, in running order, which includes the
        // implicit elements.
        for (const RenamerElementPtr& element : elems_)
            if (const RenamerErrorRef& error = element->GetLastError()) reporter->ReportError(error);
    }
    return result;
}

} // namespace kavio
