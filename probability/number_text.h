#pragma once

#include "extended/extended.h"

#include <cstdint>
#include <string>

namespace qz {

// Decimal digits of value, "-" first when negative.
std::string IntegerText(std::int32_t value);

// value with 15 significant digits, taken half up from an 18-digit string; fixed notation
// for magnitudes from 0.0001 to below 10^15, scientific ("1E-5") otherwise. The separator
// is the user's (the program reads it once and passes it down).
std::string ProbabilityText(const Extended& value, char decimalSeparator);

// "P(X>k)=p", the text of the probability label.
std::string ReadoutText(std::int32_t k, const Extended& p, char decimalSeparator);

// Whether c keeps every probability text readable as a number: one printable ASCII
// character that is no digit, no sign and no exponent letter ("0e4" would read as 0 × 10^4).
bool IsUsableDecimalSeparator(char c);

} // namespace qz
