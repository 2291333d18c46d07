#include "probability/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qz {

namespace {

// The nearest extended values of the powers of ten that scale a value to 18 digits.
constexpr std::array<long double, 32> kPow10Units{
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L,
    1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L,
    1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L};
constexpr std::array<long double, 16> kPow10Thirty2s{1e0L,   1e32L,  1e64L,  1e96L,  1e128L, 1e160L,
                                                     1e192L, 1e224L, 1e256L, 1e288L, 1e320L, 1e352L,
                                                     1e384L, 1e416L, 1e448L, 1e480L};
constexpr std::array<long double, 10> kPow10FiveTwelves{
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L, 1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L};

// m × 10^n with at most three rounded operations, the small factor first.
long double ScaleByPowerOfTen(long double m, std::int32_t n) {
    const std::int32_t e = n < 0 ? -n : n;
    const std::array<long double, 3> factors{kPow10Units[e % 32], kPow10Thirty2s[(e / 32) % 16],
                                             kPow10FiveTwelves[e / 512]};
    for (long double f : factors) {
        if (f != 1.0L) {
            m = n < 0 ? m / f : m * f;
        }
    }
    return m;
}

struct Digits {
    std::string digits;        // significant digits, first one not zero
    std::int32_t exponent = 0; // value = 0.digits × 10^exponent
};

// Eighteen digits of a positive finite m, then fifteen by rounding half up on that string.
Digits FifteenDigits(long double m) {
    constexpr long double kTen18 = 1e18L;
    const std::int32_t b = std::ilogb(m);
    // ⌊b × log10(2)⌋ + 1 in integer arithmetic; >> floors negative products too.
    std::int32_t e = ((b * 19728) >> 16) + 1;
    long double scaled = std::nearbyint(ScaleByPowerOfTen(m, 18 - e));
    if (scaled >= kTen18) {
        scaled = std::nearbyint(scaled / 10.0L);
        ++e;
    } else if (scaled < kTen18 / 10.0L) {
        // The estimate was one too high (possible only far from the probabilities'
        // range): scale again so the first of the 18 digits is not zero.
        --e;
        scaled = std::nearbyint(ScaleByPowerOfTen(m, 18 - e));
    }
    char buffer[24];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(scaled)).ptr;
    std::string digits(buffer, end);
    digits.resize(18, '0');

    std::string prefix = digits.substr(0, 15);
    if (digits[15] >= '5') {
        int i = 14;
        while (i >= 0 && prefix[i] == '9') {
            prefix[i] = '0';
            --i;
        }
        if (i < 0) {
            prefix = "1";
            ++e;
        } else {
            ++prefix[i];
        }
    }
    const auto last = prefix.find_last_not_of('0');
    prefix.erase(last + 1);
    return {prefix, e};
}

} // namespace

std::string IntegerText(std::int32_t value) {
    char buffer[16];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string ProbabilityText(long double value, char decimalSeparator) {
    if (value == 0.0L) {
        return "0";
    }
    if (std::isnan(value)) {
        return "NAN";
    }
    if (value < 0.0L) {
        std::string text(1, '-');
        text += ProbabilityText(-value, decimalSeparator);
        return text;
    }
    if (std::isinf(value)) {
        return "INF";
    }
    const auto [digits, e] = FifteenDigits(value);
    const auto count = static_cast<std::int32_t>(digits.size());
    const char separator = decimalSeparator;
    std::string text;
    if (e >= 1 && e <= 15) {
        text = digits.substr(0, static_cast<std::size_t>(std::min(e, count)));
        if (count < e) {
            text.append(static_cast<std::size_t>(e - count), '0');
        } else if (count > e) {
            text += separator;
            text += digits.substr(static_cast<std::size_t>(e));
        }
    } else if (e <= 0 && e >= -3) {
        text = "0";
        text += separator;
        text.append(static_cast<std::size_t>(-e), '0');
        text += digits;
    } else {
        text = digits.substr(0, 1);
        if (count > 1) {
            text += separator;
            text += digits.substr(1);
        }
        text += 'E';
        text += IntegerText(e - 1);
    }
    return text;
}

std::string ReadoutText(std::int32_t k, long double p, char decimalSeparator) {
    std::string text = "P(X>";
    text += IntegerText(k);
    text += ")=";
    text += ProbabilityText(p, decimalSeparator);
    return text;
}

bool IsUsableDecimalSeparator(char c) {
    const bool printable = c > ' ' && c < 0x7f;
    const bool digit = c >= '0' && c <= '9';
    return printable && !digit && c != '+' && c != '-' && c != 'e' && c != 'E';
}

} // namespace qz
