// MPicFilterItem: a member of the Picture menu's saved-filter set. Made as
// the set's template is ("(Filter)", not auto-enabled, visible, no shortcut)
// and installed at once in the application's bar, in the Apply Filter
// submenu, with an Index of 1 or more that no other member has; the bar owns
// it. The creator then binds it with SetFolderItem; until then it keeps the
// template caption and is hidden by every enabling pass, like the template.
//
// Main thread only. The constructor raises NilObjectException when there is
// no application bar or the bar holds no filter template; nothing is
// installed then.
#pragma once

#include "picture/edit/PictureFilterMenu.h"

namespace kavio {

class MPicFilterItem : public PictureFilterMenu {
    Q_OBJECT
public:
    MPicFilterItem();
};

} // namespace kavio
