/*
 * Gives the texts the front ends show, through the catalog's Text and TextWith without a column
 * argument. These are the program title, error box texts and failure messages, and the accessible
 * names of up-downs, their step buttons and the chart. It also gives the chart's description, the
 * export's file names, and how many steps a held up-down button takes. The names come from the
 * control tables and the catalog, so every front end shows the same words.
 */
#include "window/front_end.h"

#include "probability/dice.h"
#include "probability/number_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cstddef>

namespace qz {

std::string ProgramTitle(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of("\\/");
    std::string_view name =
        slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    // A leading dot is part of the name, not the start of an extension.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    if (name.empty()) {
        return std::string(Text(TextId::ProgramTitle));
    }
    std::string title(name);
    // Program files are named in ASCII; other bytes are kept as they are.
    std::transform(title.begin() + 1, title.end(), title.begin() + 1, [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // A character beyond ASCII ends in a byte above 0x7F in UTF-8, so the last byte decides.
    if (!text.empty() && static_cast<unsigned char>(text.back()) >
                             static_cast<unsigned char>(Text(TextId::ErrorEnd).front())) {
        // Only a last byte above the ending text's first byte gets it appended.
        text += Text(TextId::ErrorEnd);
    }
    return text;
}

std::string FailureMessage(const std::exception_ptr& failure) {
    try {
        // A null failure skips the rethrow and ends with the unknown-error text.
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
    }
    return std::string(Text(TextId::UnknownError));
}

std::string AccessibleName(ControlId control) {
    switch (control) {
    // The step and threshold up-downs and the chart image use their group box's caption, while the
    // maximum up-down has its own catalog name.
    case ControlId::udTS:
        return ControlOf(ControlId::GroupBox4).caption.Shown();
    case ControlId::udS:
        return ControlOf(ControlId::GroupBox2).caption.Shown();
    case ControlId::udmax:
        return std::string(Text(TextId::MaximumName));
    case ControlId::imgP:
        return ControlOf(ControlId::GroupBox5).caption.Shown();
    default:
        break;
    }
    // Dice up-downs are found by their position in kDiceUpDowns, whose order follows kDieTypes, so
    // the index picks the die's label. Any other control gets an empty name.
    const auto die = std::find(kDiceUpDowns.begin(), kDiceUpDowns.end(), control);
    if (die == kDiceUpDowns.end()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(die - kDiceUpDowns.begin());
    return TextWith(TextId::DiceCountName, kDieTypes[index].label);
}

std::string StepUpName(ControlId upDown) {
    // A control without an accessible name puts an empty string into the template.
    return TextWith(TextId::StepUpName, AccessibleName(upDown));
}

std::string StepDownName(ControlId upDown) {
    return TextWith(TextId::StepDownName, AccessibleName(upDown));
}

std::string ChartDescription(std::int32_t maximum, std::string_view readout) {
    // A maximum below 1 means no curve has been drawn, so the empty-chart text stands alone.
    if (maximum < 1) {
        return std::string(Text(TextId::ChartEmpty));
    }
    std::string text = TextWith(TextId::ChartDescription, IntegerText(maximum));
    if (!readout.empty()) {
        text += TextWith(TextId::ChartReadout, readout);
    }
    return text;
}

std::string ExportDefaultName() {
    return WithExportSuffix(Text(TextId::ExportName));
}

std::string WithExportSuffix(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    // A trailing dot counts as no extension, so only the suffix is added after it.
    if (dot != std::string_view::npos && dot + 1 < last.size()) {
        return std::string(name);
    }
    std::string out(name);
    if (dot == std::string_view::npos) {
        out += '.';
    }
    out += Text(TextId::ExportSuffix);
    return out;
}

std::string ExportDownloadName(std::string_view given) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!given.empty() && space(given.front())) {
        given.remove_prefix(1);
    }
    while (!given.empty() && space(given.back())) {
        given.remove_suffix(1);
    }
    std::string name;
    for (const char c : given) {
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7f ||
                             std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += refused ? '_' : c;
    }
    // A name of dots only is emptied here and then gets the default name.
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty()) {
        return ExportDefaultName();
    }
    return WithExportSuffix(name);
}

int StepsWhileHeld(int heldMs) {
    // A press shorter than the delay steps once. From the delay on, one repeat is added at once
    // and one more for each full interval, so a press held for kRepeatDelayMs + 2 *
    // kRepeatIntervalMs gives 4 steps.
    if (heldMs < kRepeatDelayMs) {
        return 1;
    }
    return 2 + (heldMs - kRepeatDelayMs) / kRepeatIntervalMs;
}

} // namespace qz
