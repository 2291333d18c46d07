// Fills the page's HTML (page.html) with the window's controls as they stand when the window
// is first shown, at build time: the captions, the up-downs with their ranges and start
// positions, the chart's places. So the first paint is already the final layout, and nothing
// moves when the core arrives. Usage: qz_page_markup TEMPLATE OUTPUT [ID=TEXT]...; an ID=TEXT
// stands in for the catalog's text of that id in {{text:ID}}, so that a check can send any text
// through.
//
// Placeholders: {{window:N}} {{info:N}} {{menu:N}} {{caption:NAME}} {{place:NAME}}
// {{text:ID}} (texts/ids.inc) {{export-name}} {{updown:UPDOWN:SHOWN-CAPTION}} {{chart}}
// {{chart-box-width}} {{chart-width}} {{chart-height}} {{info-lines}} {{step-pools}}.

#include "probability/dice.h"
#include "texts/texts.h"
#include "window/accessible_names.h"
#include "window/controls.h"
#include "window/export_name.h"
#include "window/main_window.h"
#include "window/recording_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using qz::ControlId;

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

ControlId ByName(std::string_view name) {
    for (const qz::Control& control : qz::kMainControls) {
        if (control.name == name) {
            return control.id;
        }
    }
    throw std::invalid_argument("no control " + std::string(name));
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, ':')) {
        fields.push_back(field);
    }
    return fields;
}

// A menu caption without its access-key mark.
std::string WithoutMark(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            continue;
        }
        out += caption[i];
    }
    return out;
}

struct Box {
    std::int32_t left, top, width, height;
};

// The chart's canvas spans the three images; its box spans them and the axis labels, from
// the group box's left edge, below its caption.
Box CanvasBox() {
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const ControlId id : {ControlId::imgP, ControlId::imgcy, ControlId::imgcx}) {
        const qz::Place& place = qz::ControlOf(id).place;
        left = std::min(left, place.x);
        top = std::min(top, place.y);
        right = std::max(right, place.x + place.width);
        bottom = std::max(bottom, place.y + place.height);
    }
    return {left, top, right - left, bottom - top};
}

Box ChartBox() {
    const Box canvas = CanvasBox();
    std::int32_t bottom = canvas.top + canvas.height;
    for (const ControlId id : {ControlId::Label8, ControlId::lbldiamax}) {
        const qz::Place& place = qz::ControlOf(id).place;
        bottom = std::max(bottom, place.y + place.height);
    }
    return {0, canvas.top, qz::ControlOf(ControlId::GroupBox5).place.width, bottom - canvas.top};
}

class Filler {
public:
    // The page is built in one column of the catalog.
    Filler(std::map<qz::TextId, std::string> given, qz::Column column)
        : given_(std::move(given)), column_(column), view_(column) {
        qz::MainWindowLogic logic(view_);
        logic.FormShow();
    }

    std::string Expand(const std::string& key) const {
        const std::vector<std::string> f = Fields(key);
        const std::string& kind = f.at(0);
        if (kind == "window") {
            return Escaped(
                (f.at(1) == "0" ? qz::kMainWindow : qz::kInfoWindow).caption.Shown(column_));
        }
        if (kind == "info") {
            return Escaped(qz::kInfoLabels.at(std::stoul(f.at(1))).caption.Shown(column_));
        }
        if (kind == "menu") {
            return Escaped(
                WithoutMark(qz::kMainMenu.at(std::stoul(f.at(1))).caption.Shown(column_)));
        }
        if (kind == "text") {
            const std::optional<qz::TextId> id = qz::TextIdNamed(f.at(1));
            if (!id) {
                throw std::invalid_argument("no text " + f.at(1));
            }
            const auto given = given_.find(*id);
            return Escaped(given != given_.end() ? given->second
                                                 : std::string(qz::Text(*id, column_)));
        }
        if (kind == "export-name") {
            return Escaped(qz::ExportDefaultName(column_));
        }
        if (kind == "caption") {
            return Escaped(view_.captions.at(ByName(f.at(1))));
        }
        if (kind == "place") {
            return Place(ByName(f.at(1)));
        }
        if (kind == "updown") {
            return UpDown(ByName(f.at(1)), ByName(f.at(2)));
        }
        if (kind == "chart") {
            const Box box = ChartBox();
            const Box canvas = CanvasBox();
            return "--box-w:" + std::to_string(box.width) +
                   ";--box-h:" + std::to_string(box.height) +
                   ";--canvas-x:" + std::to_string(canvas.left - box.left) +
                   ";--canvas-y:" + std::to_string(canvas.top - box.top) +
                   ";--canvas-w:" + std::to_string(canvas.width) +
                   ";--canvas-h:" + std::to_string(canvas.height);
        }
        if (kind == "chart-box-width") {
            return std::to_string(ChartBox().width);
        }
        if (kind == "chart-width") {
            return std::to_string(CanvasBox().width);
        }
        if (kind == "chart-height") {
            return std::to_string(CanvasBox().height);
        }
        if (kind == "step-pools") {
            return StepPools();
        }
        if (kind == "info-lines") {
            std::string lines;
            for (std::size_t i = 0; i < qz::kInfoLabels.size(); ++i) {
                lines += "<p class=\"info-" + std::to_string(i) + "\">" +
                         Escaped(qz::kInfoLabels[i].caption.Shown(column_)) + "</p>";
            }
            return lines;
        }
        throw std::invalid_argument("no placeholder " + key);
    }

private:
    // The step table as JSON rows of six counts, row 0 the lowest step: the page shows a
    // step's dice with the step at once, as the core will set them.
    static std::string StepPools() {
        std::string rows = "[";
        for (std::int32_t step = qz::kMinStep; step <= qz::kMaxStep; ++step) {
            const qz::DicePool pool = qz::PoolForStep(step);
            rows += step == qz::kMinStep ? "[" : ",[";
            for (std::size_t i = 0; i < pool.size(); ++i) {
                // Two appends: g++ 12's -Wrestrict misfires on a literal + std::string here.
                if (i != 0) {
                    rows += ',';
                }
                rows += std::to_string(pool[i]);
            }
            rows += "]";
        }
        return rows + "]";
    }

    // A label's place in the chart's box, in chart pixels; a right-aligned one by its right
    // edge.
    static std::string Place(ControlId id) {
        const Box box = ChartBox();
        const qz::Control& control = qz::ControlOf(id);
        std::string style = "--y:" + std::to_string(control.place.y - box.top) +
                            ";--w:" + std::to_string(control.place.width);
        if (control.alignment == qz::Alignment::Right) {
            style += ";--r:" + std::to_string(box.width - (control.place.x + control.place.width));
        } else {
            style += ";--x:" + std::to_string(control.place.x - box.left);
        }
        return style;
    }

    // An up-down: its caption, then "−", the value's field and "+". The field is text, so
    // that what the user typed reaches the page as typed ("2,5", "7.9"); it is a spin button
    // to assistive technology.
    std::string UpDown(ControlId upDown, ControlId shown) const {
        const qz::Control& control = qz::ControlOf(upDown);
        const std::string name = Escaped(qz::AccessibleName(upDown, column_));
        const std::string id(control.name);
        const std::string position = std::to_string(view_.positions.Get(upDown));
        const std::string minimum = std::to_string(control.range.minimum);
        const std::string maximum = std::to_string(control.range.maximum);
        const auto step = [](const char* direction, const char* label, const std::string& spoken) {
            return std::string(
                       "<button type=\"button\" class=\"step\" tabindex=\"-1\" data-step=\"") +
                   direction + "\" aria-label=\"" + Escaped(spoken) + "\">" + label + "</button>";
        };
        return "<div class=\"updown" +
               std::string(qz::ControlOf(shown).parent == ControlId::GroupBox1 ? " die" : "") +
               "\" data-updown=\"" + id + "\"><label class=\"caption\" for=\"" + id + "\">" +
               Escaped(qz::ControlOf(shown).caption.Shown(column_)) +
               "</label><span class=\"field\">" +
               step("-1", "\u2212", qz::StepDownName(upDown, column_)) + "<input id=\"" + id +
               "\" type=\"text\" role=\"spinbutton\" inputmode=\"numeric\" autocomplete=\"off\" "
               "spellcheck=\"false\" aria-label=\"" +
               name + "\" aria-valuemin=\"" + minimum + "\" aria-valuemax=\"" + maximum +
               "\" aria-valuenow=\"" + position + "\" data-min=\"" + minimum + "\" data-max=\"" +
               maximum + "\" value=\"" + position + "\">" +
               step("1", "+", qz::StepUpName(upDown, column_)) + "</span></div>";
    }

    std::map<qz::TextId, std::string> given_;
    qz::Column column_;
    qz::RecordingView view_; // the window right after FormShow
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: qz_page_markup TEMPLATE OUTPUT [ID=TEXT]...\n";
        return 2;
    }
    std::map<qz::TextId, std::string> given;
    for (int i = 3; i < argc; ++i) {
        const std::string_view pair = argv[i];
        const std::size_t equals = pair.find('=');
        const std::optional<qz::TextId> id = qz::TextIdNamed(pair.substr(0, equals));
        if (equals == std::string_view::npos || !id) {
            std::cerr << "qz_page_markup: not ID=TEXT of the catalog: " << pair << "\n";
            return 2;
        }
        given[*id] = std::string(pair.substr(equals + 1));
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in) {
        std::cerr << "qz_page_markup: cannot read " << argv[1] << "\n";
        return 1;
    }
    // The catalog's one column; the page's core (page.cpp) starts in the same.
    const Filler filler(std::move(given), qz::kFirstColumn);
    std::string out;
    std::size_t at = 0;
    try {
        for (;;) {
            const std::size_t open = text.find("{{", at);
            if (open == std::string::npos) {
                out.append(text, at);
                break;
            }
            const std::size_t close = text.find("}}", open);
            if (close == std::string::npos) {
                throw std::invalid_argument("unclosed placeholder");
            }
            out.append(text, at, open - at);
            out += filler.Expand(text.substr(open + 2, close - open - 2));
            at = close + 2;
        }
    } catch (const std::exception& error) {
        std::cerr << "qz_page_markup: " << error.what() << "\n";
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    return file.good() ? 0 : 1;
}
