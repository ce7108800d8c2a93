#include "desktop/open_external.h"

namespace tallowmere {

void open_external(App& app, std::string_view url) {
    app.platform.open_external(url);
}

}  // namespace tallowmere
