// The exported files, byte for byte, as the formatters return them.
#include "export/distribution_file.h"
#include "export/step_table.h"

#include "tests/support/distribution_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz {
namespace {

using testing_support::kOneW4MaxFive;

// Cumulative counts over W4, W6, W8, W10, W12 and W20 whose differences are 1, 0, 0, 0, 0, 0. That
// is a single W4, which the dice row prints as 1 followed by five zeros.
const CumulativeCounts kOneW4{1, 1, 1, 1, 1, 1};
// Six entries, so the file ends with rows k = 0 to 5. With kOneW4 these must give kOneW4MaxFive
// byte for byte.
const std::vector<double> kOneW4Table{1, 0.75, 0.5, 0.25, 0.25, 0.1875};

// Every comma becomes a point, so one expected text serves both separators. This holds only while
// commas appear in the bytes solely as decimal separators.
std::string WithPoint(std::string text) {
    for (auto& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    return text;
}

// Counts CRLF pairs, one per line. The search resumes two bytes past each match, so "a\r\nb\r\n"
// gives 2, and a last line without CRLF would not count.
std::size_t LineCount(const std::string& bytes) {
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    return lines;
}

TEST(DistributionFile, OneW4MaxFiveByteForByte) {
    EXPECT_EQ(DistributionFileText(kOneW4, kOneW4Table, ','), kOneW4MaxFive);
    EXPECT_EQ(DistributionFileText(kOneW4, kOneW4Table, '.'), WithPoint(kOneW4MaxFive));
}

TEST(DistributionFile, EmptyTableGivesThreeLines) {
    // With no counts and no entries the file still has the header, a dice row of six zeros with
    // its trailing tab, and the column titles, but no k rows.
    EXPECT_EQ(DistributionFileText(CumulativeCounts{}, {}, ','), "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                                                 "0\t0\t0\t0\t0\t0\t\r\n"
                                                                 "k:\tP(X>k):\r\n");
}

TEST(DistributionFile, DiceRowHoldsTheCountOfEachType) {
    // 1 W4, 1 W6, 2 W8, 3 W10, 0 W12, 2 W20: the differences of the cumulative counts.
    EXPECT_EQ(
        DistributionFileText(CumulativeCounts{1, 2, 4, 7, 7, 9}, std::vector<double>{0, 0}, ','),
        "W4\tW6\tW8\tW10\tW12\tW20\r\n"
        "1\t1\t2\t3\t0\t2\t\r\n"
        "k:\tP(X>k):\r\n"
        "0\t0\r\n"
        "1\t0\r\n");
}

TEST(DistributionFile, RowsAreProbabilityTextsOfTheStoredDoubles) {
    // 1/3 prints fifteen significant digits, and 0.9999999999999999 rounds to 1 at that precision.
    // Small values use E notation with an unpadded exponent.
    const std::vector<double> table{1.0 / 3, 0.00001, 0.9999999999999999, 6.103515625e-5};
    const std::string bytes = DistributionFileText(kOneW4, table, ',');
    EXPECT_TRUE(
        bytes.ends_with("\r\n0\t0,333333333333333\r\n1\t1E-5\r\n2\t1\r\n3\t6,103515625E-5\r\n"))
        << bytes;
}

TEST(DistributionFile, HundredAndOneRows) {
    const std::string bytes = DistributionFileText(kOneW4, std::vector<double>(101, 0.5), ',');
    // 101 k rows (0 to 100) plus the three header lines give 104.
    EXPECT_EQ(LineCount(bytes), 104u);
    EXPECT_TRUE(bytes.ends_with("\r\n99\t0,5\r\n100\t0,5\r\n"));
}

TEST(DistributionFile, FormatterSeamChangesOnlyTheSecondField) {
    std::vector<double> seen;
    // The callable receives each table entry in order, and its return becomes the whole P(X>k)
    // field. The dice row and the k column are unchanged.
    const std::string bytes = DistributionFileText(kOneW4, kOneW4Table, [&](double entry) {
        seen.push_back(entry);
        std::string field = "<";
        field += std::to_string(seen.size());
        field += '>';
        return field;
    });
    EXPECT_EQ(seen, kOneW4Table);
    EXPECT_EQ(bytes, "W4\tW6\tW8\tW10\tW12\tW20\r\n1\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n"
                     "0\t<1>\r\n1\t<2>\r\n2\t<3>\r\n3\t<4>\r\n4\t<5>\r\n5\t<6>\r\n");
}

TEST(StepTable, HeaderCountsTheColumnsAndRowsStartAtTheFirstStep) {
    const std::vector<std::vector<double>> rows{{1, 0.75}, {1, 0.5}, {1, 1.0 / 3}};
    const std::string expected = "TS\t0\t1\r\n"
                                 "3\t1\t0,75\r\n"
                                 "4\t1\t0,5\r\n"
                                 "5\t1\t0,333333333333333\r\n";
    EXPECT_EQ(StepTableText(rows, ','), expected);
    EXPECT_EQ(StepTableText(rows, '.'), WithPoint(expected));
}

TEST(StepTable, EveryStepWithHundredAndOneColumns) {
    // One row per step from kMinStep to kMaxStep. The 49 lines checked below are the header plus
    // rows labelled 3 to 50, each with 101 columns numbered 0 to 100.
    const std::vector<std::vector<double>> rows(kMaxStep - kMinStep + 1,
                                                std::vector<double>(101, 0.00001));
    const std::string bytes = StepTableText(rows, ',');
    EXPECT_EQ(LineCount(bytes), 49u);
    EXPECT_TRUE(bytes.starts_with("TS\t0\t1\t2\t")) << bytes.substr(0, 40);
    EXPECT_NE(bytes.find("\t99\t100\r\n3\t1E-5\t"), std::string::npos);
    std::string lastRow = "\r\n50";
    for (int k = 0; k <= 100; ++k) {
        lastRow += "\t1E-5";
    }
    lastRow += "\r\n";
    EXPECT_TRUE(bytes.ends_with(lastRow));
}

TEST(StepTable, NoRowsGiveTheHeaderAlone) {
    EXPECT_EQ(StepTableText({}, ','), "TS\r\n");
}

} // namespace
} // namespace qz
