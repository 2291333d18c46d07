#include "probability/exceedance.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace qz {
inline namespace QZ_EXTENDED_NAMESPACE {

namespace {

// A table index from a non-negative position or threshold.
constexpr std::size_t Index(std::int32_t i) {
    return static_cast<std::size_t>(i);
}

// The products exact[q] · next[k] that one die's thresholds first..top add up. Threshold c
// takes exact[q] · next[c - q·a - r] for r = 1..a-1, so each product serves up to a - 1
// thresholds and is computed once: in software a multiplication costs far more than a load.
// Row q holds k from first - (a - 1) - q·a (at least 0) to top - 1 - q·a, the rows packed one
// after the other into the pool's storage, which is sized once for all dice of a call: fresh
// memory cost more in page faults than the products themselves. The row offsets are the
// pool's too: with nothing of its own to free, the table needs no cleanup around the calls
// that may throw, which under WebAssembly go through JavaScript where there is one.
class ProductTable {
public:
    ProductTable(std::vector<Extended>& storage, std::vector<std::int32_t>& offsets)
        : data_(storage), offsets_(offsets) {}

    // The entries of one die of a sides up to threshold top, from first on.
    static std::size_t Size(std::int32_t a, std::int32_t first, std::int32_t top) {
        std::size_t size = 0;
        for (std::int32_t q = 0, shift = 0; shift < top; ++q, shift += a) {
            size += Index(top - std::max(0, first - (a - 1) - shift) - shift);
        }
        return size;
    }
    void Reserve(std::size_t size) {
        if (data_.size() < size) {
            data_.resize(size);
        }
    }

    void Fill(const std::vector<Extended>& exact, std::int32_t a, const Extended* next,
              std::int32_t first, std::int32_t top) {
        Reserve(Size(a, first, top));
        offsets_.clear();
        std::int32_t used = 0;
        for (std::int32_t q = 0, shift = 0; shift < top; ++q, shift += a) {
            const Extended factor = exact[Index(q)];
            const std::int32_t begin = std::max(0, first - (a - 1) - shift);
            const std::int32_t end = top - shift;
            offsets_.push_back(used - begin);
            Extended* out = data_.data() + used;
            // 1/4^n and 1/8^n: each product only moves the exponent.
            if (IsPowerOfTwo(factor)) {
                for (std::int32_t k = begin; k < end; ++k) {
                    out[k - begin] = TimesPowerOfTwo(factor, next[k]);
                }
            } else {
                for (std::int32_t k = begin; k < end; ++k) {
                    out[k - begin] = factor * next[k];
                }
            }
            used += end - begin;
        }
    }

    // Entry i of the result is exact[q] · next[k + i].
    const Extended* At(std::int32_t q, std::int32_t k) const {
        return data_.data() + (offsets_[Index(q)] + k);
    }

private:
    std::vector<Extended>& data_;
    std::vector<std::int32_t>& offsets_; // row q's next[k] at offsets_[q] + k
};

// The same products, each formed where it is added: the x87 multiplies in its registers
// faster than it stores and loads a ten-byte product.
class DirectProducts {
public:
    DirectProducts(std::vector<Extended>& /*storage*/, std::vector<std::int32_t>& /*offsets*/) {}

    // Entry i is factor · values[i].
    struct Row {
        Extended factor;
        const Extended* values;
        Extended operator[](std::int32_t i) const { return factor * values[i]; }
    };

    static std::size_t Size(std::int32_t /*a*/, std::int32_t /*first*/, std::int32_t /*top*/) {
        return 0;
    }
    void Reserve(std::size_t /*size*/) {}

    void Fill(const std::vector<Extended>& exact, std::int32_t /*a*/, const Extended* next,
              std::int32_t /*first*/, std::int32_t /*top*/) {
        exact_ = exact.data();
        next_ = next;
    }

    Row At(std::int32_t q, std::int32_t k) const { return {exact_[q], next_ + k}; }

private:
    const Extended* exact_ = nullptr;
    const Extended* next_ = nullptr;
};

using Products = std::conditional_t<QZ_EXTENDED_IS_SOFT, ProductTable, DirectProducts>;

} // namespace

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
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        for (; die <= counts_[i]; ++die) {
            dieTypeOf_.push_back(i);
        }
    }
    filled_.assign(dieTypeOf_.size(), -1);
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
    ExtendTo(d, c);
    return values_[Index((d - 1) * stride_ + c)];
}

namespace {

// IntPow(x, n) from a list of the powers before it: powers[i] is IntPow(x, i + 1), each
// x · the one before, the very products IntPow's loop forms.
Extended PowerFrom(std::vector<Extended>& powers, const Extended& x, std::int32_t n) {
    while (static_cast<std::int32_t>(powers.size()) < n) {
        powers.push_back(powers.empty() ? x : x * powers.back());
    }
    return powers[Index(n - 1)];
}

} // namespace

// As DieExceedProbability and DieExactProbability give them, the powers of a and of 1/a
// built once each.
void PoolExceedance::ExtendDieTables(std::size_t type, std::int32_t c) {
    const std::int32_t a = kDieTypes[type].sides;
    DieTables& tables = dieTables_[type];
    const Extended sides(a);
    for (auto v = static_cast<std::int32_t>(tables.exceed.size()); v <= c; ++v) {
        tables.exceed.push_back(v <= 0 ? Extended(1)
                                       : Extended(a - v % a) /
                                             PowerFrom(tables.powers, sides, v / a + 1));
    }
    const Extended reciprocal = Extended(1) / sides;
    for (auto q = static_cast<std::int32_t>(tables.exact.size()); q * a < c; ++q) {
        tables.exact.push_back(PowerFrom(tables.reciprocalPowers, reciprocal, q + 1));
    }
}

// Fills P(rest from e > c) for the dice e from d on: die d up to c, each die after it up to
// one less than the one before needs, as every die totals at least 1; the last die first, so
// each value finds the next die's values ready. Each value is computed exactly as the
// recursion would: products summed with v ascending from +0, the single-die term last.
// Totals v that are multiples of a have probability 0; their products (+0) would leave the
// sum unchanged, so they are skipped, and all v = q·a + r share one exact probability.
//
// One die's thresholds are computed kLanes at a time, cc to cc + kLanes - 1: a single sum is
// one chain of dependent additions, so independent sums side by side keep the adder busy.
// Each lane still adds its own products in its own order, so the bits are unchanged. Three
// lanes fit the x87 register stack beside the factor and the product; more spill. A die's
// last group of lanes ends at its top and may overlap the group before, or values already
// kept: a value computed again comes out with the same bits.
void PoolExceedance::ExtendTo(std::int32_t d, std::int32_t c) {
    if (c <= filled_[Index(d - 1)]) {
        return;
    }
    const std::int32_t n = DiceCount();
    constexpr auto kLaneCount = static_cast<std::int32_t>(kLanes);
    // The new top of each die from d on that needs one (at least one group of lanes); the
    // dice beyond `deepest` have enough.
    std::vector<std::int32_t>& tops = tops_;
    tops.assign(Index(n), -1);
    std::int32_t deepest = d;
    for (std::int32_t e = d, need = c; e <= n && need > filled_[Index(e - 1)]; ++e, --need) {
        need = std::max(need, kLaneCount - 1);
        tops[Index(e - 1)] = need;
        deepest = e;
    }
    const std::int32_t highest = *std::max_element(tops.begin(), tops.end());
    if (highest >= stride_) {
        Widen(std::max(highest + 1, 2 * stride_));
    }
    Products products(products_, productOffsets_);
    std::size_t productsSize = 0;
    for (std::int32_t e = std::min(deepest, n - 1); e >= d; --e) { // the dice with a next
        const std::int32_t top = tops[Index(e - 1)];
        const std::int32_t start = std::min(filled_[Index(e - 1)] + 1, top - (kLaneCount - 1));
        productsSize = std::max(
            productsSize, Products::Size(kDieTypes[dieTypeOf_[Index(e - 1)]].sides, start, top));
    }
    products.Reserve(productsSize);
    for (std::int32_t e = deepest; e >= d; --e) {
        const std::size_t type = dieTypeOf_[Index(e - 1)];
        const std::int32_t top = tops[Index(e - 1)];
        const std::int32_t lastGroup = top - (kLaneCount - 1);
        const std::int32_t start = std::min(filled_[Index(e - 1)] + 1, lastGroup);
        ExtendDieTables(type, top);
        const std::int32_t a = kDieTypes[type].sides;
        Extended* row = values_.data() + Index(e - 1) * Index(stride_);
        const DieTables& tables = dieTables_[type];
        if (e < n) {
            products.Fill(tables.exact, a, row + stride_, start, top);
        }
        const std::int32_t groups = (top - start + kLaneCount) / kLaneCount;
        for (std::int32_t g = 0; g < groups; ++g) {
            const std::int32_t cc = std::min(start + g * kLaneCount, lastGroup);
            if (n - e >= cc + kLaneCount - 1) {
                std::fill_n(row + cc, kLanes, Extended(1)); // every lane below the certain bound
                continue;
            }
            // Lane j sums threshold cc + j; three plain locals, which stay in registers.
            ExtendedSum sum0;
            ExtendedSum sum1;
            ExtendedSum sum2;
            if (e < n) {
                // The totals v = 1..cc, which every lane needs, in ascending order.
                for (std::int32_t q = 0, base = 0; base < cc; ++q, base += a) {
                    const std::int32_t last = std::min(a - 1, cc - base);
                    const auto terms = products.At(q, cc - base);
                    // Entry -r for v = base + r, r = 1..last; counted down, which the
                    // WebAssembly build runs faster.
                    for (std::int32_t i = -1; i >= -last; --i) {
                        sum0.Add(terms[i]);
                        sum1.Add(terms[i + 1]);
                        sum2.Add(terms[i + 2]);
                    }
                }
                // Then v = cc + 1 and cc + 2, which only the lanes above need.
                if ((cc + 1) % a != 0) {
                    const auto terms = products.At((cc + 1) / a, -1);
                    sum1.Add(terms[1]);
                    sum2.Add(terms[2]);
                }
                if ((cc + 2) % a != 0) {
                    sum2.Add(products.At((cc + 2) / a, -2)[2]);
                }
            }
            const std::array<Extended, kLanes> sums{sum0.Value(), sum1.Value(), sum2.Value()};
            for (std::size_t j = 0; j < kLanes; ++j) {
                const std::int32_t cj = cc + static_cast<std::int32_t>(j);
                if (n - e >= cj) {
                    row[cj] = Extended(1); // a lane still below the certain bound
                } else {
                    row[cj] = tables.exceed[Index(cj)] + sums[j];
                }
            }
        }
        filled_[Index(e - 1)] = top;
    }
}

// All dice in one block, widened by doubling. A growing row per die made many small blocks
// that the allocator gave back to the system and had to fault in anew for the next pool; one
// block of the same size is kept for reuse.
void PoolExceedance::Widen(std::int32_t stride) {
    std::vector<Extended> wider(Index(DiceCount()) * Index(stride));
    for (std::int32_t e = 0; e < DiceCount(); ++e) {
        std::copy_n(values_.data() + Index(e) * Index(stride_), filled_[Index(e)] + 1,
                    wider.data() + Index(e) * Index(stride));
    }
    values_ = std::move(wider);
    stride_ = stride;
}

void PoolExceedance::FillDistribution(std::span<double> table, std::int32_t n) {
    if (n < 0) {
        return;
    }
    if (table.size() < static_cast<std::size_t>(n) + 1) {
        throw std::length_error("distribution table shorter than n + 1 entries");
    }
    if (DiceCount() > 0) {
        ExtendTo(1, n);
    }
    for (std::int32_t k = 0; k <= n; ++k) {
        table[Index(k)] = NarrowToDouble(ExceedProbability(1, k));
    }
}

} // namespace QZ_EXTENDED_NAMESPACE
} // namespace qz
