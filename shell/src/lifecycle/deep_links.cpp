#include "lifecycle/deep_links.h"

namespace tallowmere {

// Links opened while the shell runs are not followed yet; only the links the shell was started
// with choose its first page.
void handle_opened_links(App&, const std::vector<std::string>&) {}

}  // namespace tallowmere
