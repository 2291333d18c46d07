#include "export/distribution_file.h"

#include "probability/number_text.h"

namespace qz {

void TextOutput::WriteLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    Write(line);
}

void WriteTextFile(const std::string& path, const std::function<void(TextOutput&)>& write) {
    platform::WriteFile(path, [&](platform::ByteOutput& bytes) {
        TextOutput out(bytes);
        write(out);
    });
}

EntryFormatter ProbabilityEntries(char decimalSeparator) {
    return [decimalSeparator](double entry) {
        return ProbabilityText(static_cast<long double>(entry), decimalSeparator);
    };
}

void WriteDistributionText(TextOutput& out, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format) {
    // Line 1: the labels, tab-separated, no tab after the last.
    std::string labels;
    for (const auto& type : kDieTypes) {
        if (!labels.empty()) {
            labels += '\t';
        }
        labels += type.label;
    }
    out.WriteLine(labels);

    // Line 2: the count of each die type, each followed by a tab; each number one step.
    std::int32_t previous = 0;
    for (const std::int32_t cumulative : counts) {
        out.Write(IntegerText(cumulative - previous) + '\t');
        previous = cumulative;
    }
    out.WriteLine("");

    out.WriteLine("k:\tP(X>k):");

    for (std::size_t k = 0; k < table.size(); ++k) {
        out.WriteLine(IntegerText(static_cast<std::int32_t>(k)) + '\t' + format(table[k]));
    }
}

void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format) {
    WriteTextFile(path,
                  [&](TextOutput& out) { WriteDistributionText(out, counts, table, format); });
}

void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, char decimalSeparator) {
    WriteDistributionFile(path, counts, table, ProbabilityEntries(decimalSeparator));
}

void WriteDistribution(platform::ByteOutput& out, const CumulativeCounts& counts,
                       std::span<const double> table, const EntryFormatter& format) {
    TextOutput text(out);
    WriteDistributionText(text, counts, table, format);
}

} // namespace qz
