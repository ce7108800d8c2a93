#include "windows/downloads.h"

namespace tallowmere {

// Downloads get no destination of their own yet: the engine saves them where it saves them by
// default.
void handle_download_started(App&, std::string_view) {}

}  // namespace tallowmere
