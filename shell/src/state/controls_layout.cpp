#include "state/controls_layout.h"

#include <algorithm>
#include <optional>

namespace tallowmere {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "appmenu" is the application menu of the desktops that had one; the shell has one menu for
// both names.
std::optional<WindowButton> button_named(std::string_view name) {
    if (name == "close") return WindowButton::close;
    if (name == "minimize") return WindowButton::minimize;
    if (name == "maximize") return WindowButton::maximize;
    if (name == "menu" || name == "appmenu") return WindowButton::menu;
    return std::nullopt;
}

bool has(const ControlsLayout& layout, WindowButton button) {
    const auto in = [button](const std::vector<WindowButton>& side) {
        return std::find(side.begin(), side.end(), button) != side.end();
    };
    return in(layout.left) || in(layout.right);
}

void add_side(std::string_view names, std::vector<WindowButton>& side, ControlsLayout& layout) {
    while (!names.empty()) {
        const auto comma = names.find(',');
        const auto name = trimmed(names.substr(0, comma));
        names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
        const auto button = button_named(name);
        if (button && !has(layout, *button)) side.push_back(*button);
    }
}

}  // namespace

ControlsLayout controls_layout(std::string_view decoration_layout) {
    ControlsLayout layout;
    const auto colon = decoration_layout.find(':');
    add_side(decoration_layout.substr(0, colon), layout.left, layout);
    if (colon != std::string_view::npos) {
        add_side(decoration_layout.substr(colon + 1), layout.right, layout);
    }
    if (!has(layout, WindowButton::menu))
        layout.right.insert(layout.right.begin(), WindowButton::menu);
    return layout;
}

}  // namespace tallowmere
