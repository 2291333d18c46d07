#include "probability/exceedance.h"

#include <algorithm>
#include <stdexcept>

namespace qz {
inline namespace QZ_EXTENDED_NAMESPACE {

Extended IntPow(Extended x, std::int32_t n) {
    if (n < 0) {
        n = -n;
        x = Extended(1) / x;
    }
    if (n == 0) {
        return Extended(1);
    }
    Extended result = x;
    for (std::int32_t i = 1; i < n; ++i) {
        result = x * result;
    }
    return result;
}

Extended DieExactProbability(std::int32_t a, std::int32_t v) {
    if (v <= 0 || v % a == 0) {
        return Extended(0);
    }
    return IntPow(a, -(v / a + 1));
}

Extended DieExceedProbability(std::int32_t a, std::int32_t v) {
    if (a == 0) {
        return Extended(0);
    }
    if (v <= 0) {
        return Extended(1);
    }
    // One rounded division of exact integers; multiplying by a reciprocal power rounds twice.
    return Extended(a - v % a) / IntPow(a, v / a + 1);
}

PoolExceedance::PoolExceedance(const CumulativeCounts& counts) : counts_(counts) {
    std::int32_t die = 1;
    for (int i = 0; i < kDieTypeCount; ++i) {
        for (; die <= counts_[i]; ++die) {
            dieTypeOf_.push_back(i);
        }
    }
    values_.resize(dieTypeOf_.size());
}

Extended PoolExceedance::ExceedProbability(std::int32_t d, std::int32_t c) {
    if (d < 1) {
        throw std::out_of_range("die position starts at 1");
    }
    const std::int32_t n = DiceCount();
    if (d > n) {
        return Extended(0);
    }
    if (n - d >= c) {
        return Extended(1); // the n - d + 1 remaining dice total at least n - d + 1
    }
    ExtendTo(c);
    return values_[d - 1][c];
}

void PoolExceedance::ExtendDieTables(int type, std::int32_t c) {
    const std::int32_t a = kDieTypes[type].sides;
    DieTables& tables = dieTables_[type];
    for (auto v = static_cast<std::int32_t>(tables.exceed.size()); v <= c; ++v) {
        tables.exceed.push_back(DieExceedProbability(a, v));
    }
    for (auto q = static_cast<std::int32_t>(tables.exact.size()); q * a < c; ++q) {
        tables.exact.push_back(DieExactProbability(a, q * a + 1));
    }
}

// Fills P(rest from d > c) for every die and every c up to `c`, the last die first, so
// each value finds the next die's values ready. Each value is computed exactly as the
// recursion would: products summed with v ascending from +0, the single-die term last.
// Totals v that are multiples of a have probability 0; their products (+0) would leave the
// sum unchanged, so they are skipped, and all v = q·a + r share one exact probability.
void PoolExceedance::ExtendTo(std::int32_t c) {
    if (c <= filled_) {
        return;
    }
    const std::int32_t n = DiceCount();
    for (std::int32_t d = n; d >= 1; --d) {
        const int type = dieTypeOf_[d - 1];
        if (d == n || type != dieTypeOf_[d]) {
            ExtendDieTables(type, c);
        }
        const std::int32_t a = kDieTypes[type].sides;
        const DieTables& tables = dieTables_[type];
        auto& row = values_[d - 1];
        for (std::int32_t cc = filled_ + 1; cc <= c; ++cc) {
            if (n - d >= cc) {
                row.push_back(Extended(1));
                continue;
            }
            Extended sum = Extended(0);
            if (d < n) {
                const Extended* next = values_[d].data();
                for (std::int32_t base = 0; base < cc; base += a) {
                    const Extended exact = tables.exact[base / a];
                    const std::int32_t last = std::min(a - 1, cc - base);
                    const Extended* rest = next + (cc - base);
                    for (std::int32_t r = 1; r <= last; ++r) {
                        sum = exact * rest[-r] + sum;
                    }
                }
            }
            row.push_back(tables.exceed[cc] + sum);
        }
    }
    filled_ = c;
}

void PoolExceedance::FillDistribution(std::span<double> table, std::int32_t n) {
    if (n < 0) {
        return;
    }
    if (table.size() < static_cast<std::size_t>(n) + 1) {
        throw std::length_error("distribution table shorter than n + 1 entries");
    }
    ExtendTo(n);
    for (std::int32_t k = 0; k <= n; ++k) {
        table[k] = NarrowToDouble(ExceedProbability(1, k));
    }
}

} // namespace QZ_EXTENDED_NAMESPACE
} // namespace qz
