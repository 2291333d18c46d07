#pragma once

// The rows of error_box_cases.inc as a table.

#include <array>
#include <string_view>

namespace qz::testing_support {

struct ErrorBoxCase {
    std::string_view name;
    std::string_view message;
    std::string_view shown;
};

inline constexpr std::array kErrorBoxCases{
#define QZ_ERROR_BOX_CASE(name, message, shown) ErrorBoxCase{#name, message, shown},
#include "tests/support/error_box_cases.inc"
#undef QZ_ERROR_BOX_CASE
};

} // namespace qz::testing_support
