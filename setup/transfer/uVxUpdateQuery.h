// The two pages of the update site and their fixed parameter values; the
// query strings themselves are built by common/VxUrl.h.
#pragma once
#include "common/VxUrl.h"

namespace vx {

inline constexpr const char* kVersionPage = "/soporte/lnk_upd.asp";
inline constexpr const char* kPackListPage = "/soporte/lnk_upd_simple.asp";
inline constexpr const char* kNewestVersion = "XX.XX";    // UPD value asking for the newest
inline constexpr const char* kTestMarker = "Vx_TEST_Vx";  // TES value of test mode

}  // namespace vx
