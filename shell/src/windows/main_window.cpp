#include "windows/main_window.h"

namespace tallowmere {

void reveal_main(App& app) {
    if (!app.platform.has_window(main_label)) return;
    app.state.main_window.revealed = true;
    app.platform.unminimize_window(main_label);
    app.platform.show_window(main_label);
    app.platform.focus_window(main_label);
}

void open_in_main(App& app, std::string_view url) {
    if (!app.platform.has_window(main_label)) return;
    app.platform.navigate(main_label, url);
    reveal_main(app);
}

}  // namespace tallowmere
