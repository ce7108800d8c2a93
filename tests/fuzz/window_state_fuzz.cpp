// Fuzzes the reader of ".window-state.json".
//
// On every input: a file beyond the state files' bounds (size, nesting) gives nothing; what the
// reader accepts has a size, and the writer writes it so that it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "state/state_file_limits.h"
#include "state/window_state_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "window_state_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto geometry = tallowmere::parse_window_state(bytes);
    if (tallowmere::beyond_state_file_bounds(bytes)) {
        if (geometry) fail("read a file beyond the bounds");
        return 0;
    }
    if (!geometry) return 0;
    if (geometry->size.width <= 0 || geometry->size.height <= 0) fail("read a size of nothing");
    const auto again =
        tallowmere::parse_window_state(tallowmere::serialize_window_state(*geometry));
    if (!again) fail("the written geometry does not read back");
    if (!(*again == *geometry)) fail("the geometry changed on the way back");
    return 0;
}
