// The launcher's openers of the error-report, version-check and
// history-search benches ("Report", "VersionCheck", "HisSearch").
#pragma once

namespace kavio::TestBenches {

void InstallReportBenches();

} // namespace kavio::TestBenches
