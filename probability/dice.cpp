/*
 * Looks up a step's dice pool and turns a pool into running counts of dice per type.
 */
#include "probability/dice.h"

namespace qz {

DicePool PoolForStep(std::int32_t step) {
    if (step < kMinStep || step > kMaxStep) {
        return DicePool{};
    }
    return kStepTable[static_cast<std::size_t>(step - kMinStep)];
}

CumulativeCounts CumulativeFromPool(const DicePool& pool) {
    CumulativeCounts counts{};
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        sum += pool[i];
        // Step 10's pool {0,1,0,1,0,0} gives {0,1,1,2,2,2}.
        counts[i] = sum;
    }
    return counts;
}

} // namespace qz
