// Whole-file reads and writes for the state tests, failing loudly.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tallowmere::state_testing {

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A JSON array nested `depth` levels deep: "[[...]]".
inline std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The JSON text padded with spaces after its end to exactly `size` bytes.
inline std::string padded_to(std::string text, std::size_t size) {
    if (text.size() > size) throw std::logic_error("the text is longer than the padding");
    text.resize(size, ' ');
    return text;
}

// The state files' bounds: a file is at most 1 MiB and its values nest at most 64 levels deep.
inline constexpr std::size_t state_file_bytes = 1024 * 1024;
inline constexpr std::size_t state_file_depth = 64;

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace tallowmere::state_testing
