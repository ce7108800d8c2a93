// Names and passwords the user gives when a proxy (or a site) asks for them: kept for the
// session only, in the engine's memory, never written anywhere nor offered to be remembered.
#pragma once

namespace tallowmere {

inline constexpr bool credentials_outlive_the_session = false;

}  // namespace tallowmere
