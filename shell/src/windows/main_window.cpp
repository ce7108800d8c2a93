#include "windows/main_window.h"

#include "windows/reveal.h"

namespace tallowmere {

void reveal_main(App& app) {
    if (!app.platform.has_window(main_label)) return;
    app.state.main_window.revealed = true;
    reveal_window(app, main_label);
}

void open_in_main(App& app, std::string_view url) {
    if (!app.platform.has_window(main_label)) return;
    app.platform.navigate(main_label, url);
    reveal_main(app);
}

}  // namespace tallowmere
