// MPicPluginItem: a member of the Picture menu's plug-in set. Made as the
// set's template is ("(Plugin)", auto-enabled, visible, no shortcut) and
// installed at once in the application's bar, in the Plug-ins submenu, with
// an Index of 1 or more that no other member has; the bar owns it. The
// creator then binds it with SetPluginFile; until then it keeps the template
// caption and is hidden by every enabling pass, like the template.
//
// Main thread only. The constructor raises NilObjectException when there is
// no application bar or the bar holds no plug-in template; nothing is
// installed then.
#pragma once

#include "scripting/plugins/PicturePluginMenu.h"

namespace kavio {

class MPicPluginItem : public PicturePluginMenu {
    Q_OBJECT
public:
    MPicPluginItem();
};

} // namespace kavio
