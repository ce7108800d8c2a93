// Fuzzes the reader of "device-access.json".
//
// On every input: a file beyond the state files' bounds (size, nesting) gives nothing; what the
// reader accepts, the writer writes so that it reads back as the same answers, and the written
// file is the same when written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "state/device_access_file.h"
#include "state/state_file_limits.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "device_access_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto answers = tallowmere::parse_device_answers(bytes);
    if (tallowmere::beyond_state_file_bounds(bytes)) {
        if (answers) fail("read a file beyond the bounds");
        return 0;
    }
    if (!answers) return 0;
    const std::string written = tallowmere::serialize_device_answers(*answers);
    const auto again = tallowmere::parse_device_answers(written);
    if (!again) fail("the written answers do not read back");
    if (again->microphone != answers->microphone) fail("the answers changed on the way back");
    if (tallowmere::serialize_device_answers(*again) != written) fail("writing is not stable");
    return 0;
}
