// The launcher's openers of the style, attribute, alias, save-panel and
// native-window benches ("Style", "Attr", "Alias", "SavePanel", "NSWindow").
#pragma once

namespace kavio::TestBenches {

void InstallPlatformBenches();

} // namespace kavio::TestBenches
