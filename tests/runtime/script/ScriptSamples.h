// Script texts the engine must accept, as the program makes them: the
// scripting window's two samples (lines joined by CR), the new plug-in's
// template script, and plug-in parameter lines.
#pragma once

#include <QtCore/QString>

namespace kavio::test {

QString FolderViewerSample(); // 16 lines
QString GraphicsSample();     // 54 lines
QString TemplateScript();     // one line
// The parameter lines of a plug-in with a slider Radius at 12, a colour well
// Tint at (255, 128, 0) and an emptied edit field Title, for the run, with the
// two empty lines that come before the script.
QString ParameterLinesExample();
// The same for a plug-in without elements.
QString ParameterLinesWithoutElements();

} // namespace kavio::test
