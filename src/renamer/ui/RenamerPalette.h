// The rows of the script editor's three palettes (sources, selectors,
// actions): each a complete bracketed element, with a sample option where
// the element takes one ("ここに入力" marks one the user is to type), and its
// help text, whose lines are joined by a carriage return. The rule
// language's user documentation; fixed texts.
#pragma once

#include <QtCore/QString>
#include <vector>

namespace kavio::RenamerPalette {

struct Row {
    QString text;
    QString help;
};

const std::vector<Row>& Sources();
const std::vector<Row>& Selectors();
const std::vector<Row>& Actions();

} // namespace kavio::RenamerPalette
