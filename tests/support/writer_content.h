#pragma once

// What tests/platform/test_writer writes: 1,000 numbered lines of 12 bytes. Its "small"
// run writes the first kWriterSmallSize bytes of them, less than a page.
#include <cstddef>
#include <cstdio>
#include <string>

namespace qz::testing_support {

inline constexpr std::size_t kWriterSmallSize = 2000;

inline std::string WriterContent() {
    std::string text;
    for (int line = 0; line < 1000; ++line) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "new %06d\r\n", line);
        text += buffer;
    }
    return text;
}

} // namespace qz::testing_support
