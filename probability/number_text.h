#pragma once

#include "probability/extended.h"

#include <cstdint>
#include <string>

namespace qz {

// Decimal digits of value, "-" first when negative.
std::string IntegerText(std::int32_t value);

// value with 15 significant digits, taken half up from an 18-digit string; fixed notation
// for magnitudes from 0.0001 to below 10^15, scientific ("1E-5") otherwise.
std::string ProbabilityText(long double value);

// "P(X>k)=p", the text of the probability label.
std::string ReadoutText(std::int32_t k, long double p);

// The decimal separator of every probability text; one process-wide setting.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Whether c can separate the decimals: one printable ASCII character (0x21 to 0x7e) that
// cannot be read as part of a number, so not a digit, '+', '-', 'e' or 'E'.
bool IsUsableDecimalSeparator(char c);

// The separator of the user's locale as the C library sees it (LC_ALL, LC_NUMERIC, LANG);
// "." when it is not a single character or cannot be read.
char LocaleDecimalSeparator();

} // namespace qz
