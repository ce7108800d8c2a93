// Runs every case of a file in the urltestdata.json format against the URL parser, prints each
// failure and, as the last line, "N passed, M failed".
#include <exception>
#include <iostream>

#include "url_wpt_case.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: url_conformance <urltestdata.json>\n";
        return 2;
    }
    nlohmann::json tests;
    try {
        tests = tallowmere::url::wpt::load_json(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "url_conformance: " << error.what() << "\n";
        return 2;
    }

    int passed = 0;
    int failed = 0;
    for (const auto& test : tests) {
        if (!test.is_object()) continue;  // comments
        const auto differences = tallowmere::url::wpt::check_case(test);
        if (differences.empty()) {
            ++passed;
            continue;
        }
        ++failed;
        std::cout << "FAIL input <" << test.at("input").get<std::string>() << "> base <"
                  << (test.contains("base") && test.at("base").is_string()
                          ? test.at("base").get<std::string>()
                          : std::string("null"))
                  << ">\n";
        for (const auto& difference : differences) std::cout << "    " << difference << "\n";
    }
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed > 0 ? 1 : 0;
}
