#include "search/IncrementalFileSearch.h"

namespace kavio {

IncrementalFileSearch::IncrementalFileSearch(QWidget* parent) : QLineEdit(parent) {
    setFrame(true);
    setClearButtonEnabled(false);
    setPlaceholderText(QString());
    setMaxLength(32767);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
}

} // namespace kavio
