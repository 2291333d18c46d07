// Writes the export file that the program should write for a step's pool and a
// distribution up to a maximum, through the same writer, with the locale's separator.
#include "export/distribution_file.h"
#include "probability/dice.h"
#include "probability/exceedance.h"
#include "probability/number_text.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: expected_export PATH STEP MAXIMUM\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    qz::SetDecimalSeparator(qz::LocaleDecimalSeparator());
    const std::int32_t step = std::atoi(argv[2]);
    const std::int32_t maximum = std::atoi(argv[3]);
    const qz::CumulativeCounts counts = qz::CumulativeFromPool(qz::PoolForStep(step));
    qz::PoolExceedance pool(counts);
    std::vector<double> table(static_cast<std::size_t>(maximum) + 1);
    pool.FillDistribution(table, maximum);
    try {
        qz::WriteDistributionFile(argv[1], counts, table);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "expected_export: %s\n", error.what());
        return 1;
    }
    return 0;
}
