#include "probability/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qz {

namespace {

// The nearest extended values of the powers of ten that scale a value to 18 digits, as
// bits: both extended types take the very same constants, whatever their own conversion
// of a decimal literal would give.
// clang-format off
constexpr std::array<ExtendedBits, 32> kPow10Units{{
    {false, 16383, 0x8000000000000000}, // 1e0
    {false, 16386, 0xA000000000000000}, // 1e1
    {false, 16389, 0xC800000000000000}, // 1e2
    {false, 16392, 0xFA00000000000000}, // 1e3
    {false, 16396, 0x9C40000000000000}, // 1e4
    {false, 16399, 0xC350000000000000}, // 1e5
    {false, 16402, 0xF424000000000000}, // 1e6
    {false, 16406, 0x9896800000000000}, // 1e7
    {false, 16409, 0xBEBC200000000000}, // 1e8
    {false, 16412, 0xEE6B280000000000}, // 1e9
    {false, 16416, 0x9502F90000000000}, // 1e10
    {false, 16419, 0xBA43B74000000000}, // 1e11
    {false, 16422, 0xE8D4A51000000000}, // 1e12
    {false, 16426, 0x9184E72A00000000}, // 1e13
    {false, 16429, 0xB5E620F480000000}, // 1e14
    {false, 16432, 0xE35FA931A0000000}, // 1e15
    {false, 16436, 0x8E1BC9BF04000000}, // 1e16
    {false, 16439, 0xB1A2BC2EC5000000}, // 1e17
    {false, 16442, 0xDE0B6B3A76400000}, // 1e18
    {false, 16446, 0x8AC7230489E80000}, // 1e19
    {false, 16449, 0xAD78EBC5AC620000}, // 1e20
    {false, 16452, 0xD8D726B7177A8000}, // 1e21
    {false, 16456, 0x878678326EAC9000}, // 1e22
    {false, 16459, 0xA968163F0A57B400}, // 1e23
    {false, 16462, 0xD3C21BCECCEDA100}, // 1e24
    {false, 16466, 0x84595161401484A0}, // 1e25
    {false, 16469, 0xA56FA5B99019A5C8}, // 1e26
    {false, 16472, 0xCECB8F27F4200F3A}, // 1e27
    {false, 16476, 0x813F3978F8940984}, // 1e28
    {false, 16479, 0xA18F07D736B90BE5}, // 1e29
    {false, 16482, 0xC9F2C9CD04674EDF}, // 1e30
    {false, 16485, 0xFC6F7C4045812296}, // 1e31
}};
constexpr std::array<ExtendedBits, 16> kPow10Thirty2s{{
    {false, 16383, 0x8000000000000000}, // 1e0
    {false, 16489, 0x9DC5ADA82B70B59E}, // 1e32
    {false, 16595, 0xC2781F49FFCFA6D5}, // 1e64
    {false, 16701, 0xEFB3AB16C59B14A3}, // 1e96
    {false, 16808, 0x93BA47C980E98CE0}, // 1e128
    {false, 16914, 0xB616A12B7FE617AA}, // 1e160
    {false, 17020, 0xE070F78D3927556B}, // 1e192
    {false, 17127, 0x8A5296FFE33CC930}, // 1e224
    {false, 17233, 0xAA7EEBFB9DF9DE8E}, // 1e256
    {false, 17339, 0xD226FC195C6A2F8C}, // 1e288
    {false, 17446, 0x81842F29F2CCE376}, // 1e320
    {false, 17552, 0x9FA42700DB900AD2}, // 1e352
    {false, 17658, 0xC4C5E310AEF8AA17}, // 1e384
    {false, 17764, 0xF28A9C07E9B09C59}, // 1e416
    {false, 17871, 0x957A4AE1EBF7F3D4}, // 1e448
    {false, 17977, 0xB83ED8DC0795A262}, // 1e480
}};
constexpr std::array<ExtendedBits, 10> kPow10FiveTwelves{{
    {false, 16383, 0x8000000000000000}, // 1e0
    {false, 18083, 0xE319A0AEA60E91C7}, // 1e512
    {false, 19784, 0xC976758681750C17}, // 1e1024
    {false, 21485, 0xB2B8353B3993A7E4}, // 1e1536
    {false, 23186, 0x9E8B3B5DC53D5DE5}, // 1e2048
    {false, 24887, 0x8CA554C020A1F0A6}, // 1e2560
    {false, 26587, 0xF9895D25D88B5A8B}, // 1e3072
    {false, 28288, 0xDD5DC8A2BF27F3F8}, // 1e3584
    {false, 29989, 0xC46052028A20979B}, // 1e4096
    {false, 31690, 0xAE3511626ED559F0}, // 1e4608
}};
// clang-format on

template <std::size_t N>
std::array<Extended, N> ValuesOf(const std::array<ExtendedBits, N>& table) {
    std::array<Extended, N> values;
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = ExtendedFromBits(table[i]);
    }
    return values;
}

// m × 10^n with at most three rounded operations, the small factor first.
Extended ScaleByPowerOfTen(Extended m, std::int32_t n) {
    static const auto units = ValuesOf(kPow10Units);
    static const auto thirty2s = ValuesOf(kPow10Thirty2s);
    static const auto fiveTwelves = ValuesOf(kPow10FiveTwelves);
    const auto e = static_cast<std::size_t>(n < 0 ? -n : n);
    const std::array<const Extended*, 3> factors{&units[e % 32], &thirty2s[(e / 32) % 16],
                                                 &fiveTwelves[e / 512]};
    for (const Extended* f : factors) {
        if (*f != Extended(1)) {
            m = n < 0 ? m / *f : m * *f;
        }
    }
    return m;
}

struct Digits {
    std::string digits;        // significant digits, first one not zero
    std::int32_t exponent = 0; // value = 0.digits × 10^exponent
};

// Eighteen digits of a positive finite m, then fifteen by rounding half up on that string.
Digits FifteenDigits(const Extended& m) {
    const Extended kTen17(100000000000000000);
    const Extended kTen18(1000000000000000000);
    const std::int32_t b = BinaryExponent(m);
    // ⌊b × log10(2)⌋ + 1 in integer arithmetic; >> floors negative products too.
    std::int32_t e = ((b * 19728) >> 16) + 1;
    Extended scaled = RoundHalfEven(ScaleByPowerOfTen(m, 18 - e));
    if (scaled >= kTen18) {
        scaled = RoundHalfEven(scaled / Extended(10));
        ++e;
    } else if (scaled < kTen17) {
        // The estimate was one too high (possible only far from the probabilities'
        // range): scale again so the first of the 18 digits is not zero.
        --e;
        scaled = RoundHalfEven(ScaleByPowerOfTen(m, 18 - e));
    }
    char buffer[24];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(scaled)).ptr;
    std::string digits(buffer, end);
    digits.resize(18, '0');

    std::string prefix = digits.substr(0, 15);
    if (digits[15] >= '5') {
        // Carry from the last digit up; all nines become "1" one decade higher.
        std::size_t i = 15;
        while (i > 0 && prefix[i - 1] == '9') {
            prefix[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            prefix = "1";
            ++e;
        } else {
            ++prefix[i - 1];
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

std::string ProbabilityText(const Extended& value, char decimalSeparator) {
    if (value == Extended(0)) {
        return "0";
    }
    if (IsNan(value)) {
        return "NAN";
    }
    if (value < Extended(0)) {
        std::string text(1, '-');
        text += ProbabilityText(-value, decimalSeparator);
        return text;
    }
    if (IsInfinite(value)) {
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

std::string ReadoutText(std::int32_t k, const Extended& p, char decimalSeparator) {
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
