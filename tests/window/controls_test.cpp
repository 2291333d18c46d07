// The control tables: what a slip in them would break in every front end at once.
#include "window/controls.h"

#include "probability/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using qz::Control;
using qz::ControlId;
using qz::ControlKind;

std::size_t Index(ControlId id) {
    return static_cast<std::size_t>(id);
}

qz::Place ParentArea(ControlId parent) {
    if (parent == ControlId::Client) {
        return {0, 0, qz::kMainWindow.clientWidth, qz::kMainWindow.clientHeight};
    }
    return qz::ControlOf(parent).place;
}

bool TakesTabOrder(ControlKind kind) {
    return kind == ControlKind::GroupBox || kind == ControlKind::Button ||
           kind == ControlKind::UpDown;
}

TEST(MainControls, NamesAreUniqueAndNameTheirIds) {
    std::set<std::string_view> names;
    for (const Control& control : qz::kMainControls) {
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
        EXPECT_EQ(qz::ControlName(control.id), control.name);
    }
}

// A front end creates the controls in table order, so a parent must exist before its
// children; only group boxes hold controls.
TEST(MainControls, ParentsComeFirstAndAreGroupBoxes) {
    for (const Control& control : qz::kMainControls) {
        if (control.parent == ControlId::Client) {
            continue;
        }
        EXPECT_LT(Index(control.parent), Index(control.id)) << control.name;
        EXPECT_EQ(qz::ControlOf(control.parent).kind, ControlKind::GroupBox) << control.name;
    }
}

TEST(MainControls, EveryControlLiesInsideItsParent) {
    for (const Control& control : qz::kMainControls) {
        const qz::Place area = ParentArea(control.parent);
        EXPECT_GE(control.place.x, 0) << control.name;
        EXPECT_GE(control.place.y, 0) << control.name;
        EXPECT_LE(control.place.x + control.place.width, area.width) << control.name;
        EXPECT_LE(control.place.y + control.place.height, area.height) << control.name;
    }
}

// Within each parent the controls that take part number 0, 1, 2, ... without gaps or twins;
// "Einzelwert" comes before "Verteilung", the only two that take the focus.
TEST(MainControls, TabOrderNumbersEachParentWithoutGaps) {
    std::map<ControlId, std::vector<int>> orders;
    for (const Control& control : qz::kMainControls) {
        if (TakesTabOrder(control.kind)) {
            orders[control.parent].push_back(control.tabOrder);
        } else {
            EXPECT_EQ(control.tabOrder, -1) << control.name;
        }
    }
    for (auto& [parent, order] : orders) {
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i], static_cast<int>(i)) << qz::ControlName(parent);
        }
    }
    EXPECT_LT(qz::ControlOf(ControlId::btncalc).tabOrder,
              qz::ControlOf(ControlId::btndraw).tabOrder);
}

// The ranges are those qzcalc accepts, and the step's covers the step table exactly.
TEST(MainControls, RangesAreTheCalculatorsRanges) {
    const auto range = [](ControlId id) { return qz::ControlOf(id).range; };
    EXPECT_EQ(range(ControlId::udTS).minimum, qz::kMinStep);
    EXPECT_EQ(range(ControlId::udTS).maximum, qz::kMaxStep);
    EXPECT_EQ(qz::kStepTable.size(), std::size_t(qz::kMaxStep - qz::kMinStep + 1));
    EXPECT_EQ(range(ControlId::udS).minimum, qz::kMinThreshold);
    EXPECT_EQ(range(ControlId::udS).maximum, qz::kMaxThreshold);
    EXPECT_EQ(range(ControlId::udmax).minimum, qz::kMinMaximum);
    EXPECT_EQ(range(ControlId::udmax).maximum, qz::kMaxMaximum);
    for (const ControlId id : qz::kDiceUpDowns) {
        EXPECT_EQ(range(id).minimum, qz::kMinCount);
        EXPECT_EQ(range(id).maximum, qz::kMaxCount);
    }
}

// Each up-down has its own label beside it in the same group, and the window's first
// picture shows the start positions in them.
TEST(MainControls, UpDownsStartInRangeAndTheirLabelsShowTheStart) {
    std::set<ControlId> labels;
    for (const Control& control : qz::kMainControls) {
        if (control.kind != ControlKind::UpDown) {
            continue;
        }
        EXPECT_LE(control.range.minimum, control.range.start) << control.name;
        EXPECT_LE(control.range.start, control.range.maximum) << control.name;
        ASSERT_NE(control.valueLabel, ControlId::Client) << control.name;
        const Control& label = qz::ControlOf(control.valueLabel);
        EXPECT_EQ(label.kind, ControlKind::Label) << control.name;
        EXPECT_EQ(label.parent, control.parent) << control.name;
        EXPECT_EQ(label.caption.Shown(qz::kFirstColumn), qz::IntegerText(control.range.start))
            << control.name;
        EXPECT_TRUE(labels.insert(control.valueLabel).second) << control.name;
    }
    EXPECT_EQ(labels.size(), 9u);
}

// The dice row in die-type order: count label, up-down and type label of each column.
TEST(MainControls, DiceRowFollowsTheDieTypes) {
    const ControlId typeLabels[] = {ControlId::Label2, ControlId::Label3, ControlId::Label5,
                                    ControlId::Label7, ControlId::Label9, ControlId::Label11};
    for (std::size_t i = 0; i < qz::kDieTypes.size(); ++i) {
        const Control& upDown = qz::ControlOf(qz::kDiceUpDowns[i]);
        const Control& count = qz::ControlOf(qz::kDiceLabels[i]);
        const Control& type = qz::ControlOf(typeLabels[i]);
        EXPECT_EQ(upDown.valueLabel, count.id);
        EXPECT_EQ(type.caption.Shown(qz::kFirstColumn), qz::kDieTypes[i].label);
        EXPECT_LT(count.place.x, upDown.place.x) << type.name;
        EXPECT_LT(upDown.place.x, type.place.x) << type.name;
        if (i > 0) {
            EXPECT_LT(qz::ControlOf(typeLabels[i - 1]).place.x, count.place.x) << type.name;
        }
    }
}

// The strips share the chart's rows and columns and lie over its column 0 and bottom row;
// the pointer marks line up with the chart only so.
TEST(MainControls, MarkerStripsOverlapTheChartsEdges) {
    const Control& chart = qz::ControlOf(ControlId::imgP);
    const Control& cy = qz::ControlOf(ControlId::imgcy);
    const Control& cx = qz::ControlOf(ControlId::imgcx);
    EXPECT_EQ(cy.place.y, chart.place.y);
    EXPECT_EQ(cy.place.height, chart.place.height);
    EXPECT_EQ(cy.place.x + cy.place.width - 1, chart.place.x);
    EXPECT_EQ(cx.place.x, chart.place.x);
    EXPECT_EQ(cx.place.width, chart.place.width);
    EXPECT_EQ(cx.place.y, chart.place.y + chart.place.height - 1);
    EXPECT_GT(Index(cy.id), Index(chart.id));
    EXPECT_GT(Index(cx.id), Index(chart.id));
    EXPECT_FALSE(chart.transparent);
    EXPECT_TRUE(cy.transparent);
    EXPECT_TRUE(cx.transparent);
    // The maximum's label grows to the left from its right edge under the chart's end.
    const Control& maximum = qz::ControlOf(ControlId::lbldiamax);
    EXPECT_EQ(maximum.alignment, qz::Alignment::Right);
    EXPECT_EQ(maximum.place.x + maximum.place.width, 317);
}

// Texts with umlauts are UTF-8 whatever the compiler's own character set.
TEST(MainControls, CaptionsAreUtf8) {
    EXPECT_EQ(qz::ControlOf(ControlId::GroupBox1).caption.Shown(qz::kFirstColumn), "W\xc3\xbc"
                                                                                   "rfel");
    EXPECT_EQ(qz::kMainWindow.caption.Shown(qz::kFirstColumn),
              "Wahrscheinlichkeitsrechner W\xc3\xbc"
              "rfelsystem QZ");
    EXPECT_EQ(qz::kInfoWindow.caption.Shown(qz::kFirstColumn), "Info \xc3\xbc"
                                                               "ber ...");
    for (const Control& control : qz::kMainControls) {
        const bool captioned =
            control.kind != ControlKind::UpDown && control.kind != ControlKind::Image;
        EXPECT_EQ(!control.caption.Empty(), captioned) << control.name;
    }
}

// Every menu entry after a menu belongs to it; each "&" names the mnemonic given, and no
// two entries of one level share one.
TEST(MainMenu, MnemonicsMatchTheirCaptionsAndDiffer) {
    ASSERT_TRUE(qz::kMainMenu.front().isMenu);
    std::set<char> bar;
    std::set<char> items;
    for (const qz::MenuEntry& entry : qz::kMainMenu) {
        const std::string caption = entry.caption.Shown(qz::kFirstColumn);
        const std::size_t amp = caption.find('&');
        if (amp == std::string_view::npos) {
            EXPECT_EQ(entry.mnemonic, 0) << entry.name;
            continue;
        }
        ASSERT_LT(amp + 1, caption.size()) << entry.name;
        EXPECT_EQ(caption[amp + 1], entry.mnemonic) << entry.name;
        if (entry.isMenu) {
            items.clear();
            EXPECT_TRUE(bar.insert(entry.mnemonic).second) << entry.name;
        } else {
            EXPECT_TRUE(items.insert(entry.mnemonic).second) << entry.name;
        }
    }
}

TEST(InfoLabels, InsideTheWindowWithUniqueNames) {
    std::set<std::string_view> names;
    for (const qz::InfoLabel& label : qz::kInfoLabels) {
        EXPECT_TRUE(names.insert(label.name).second) << label.name;
        EXPECT_FALSE(label.caption.Empty()) << label.name;
        EXPECT_LE(label.place.x + label.place.width, qz::kInfoWindow.clientWidth) << label.name;
        EXPECT_LE(label.place.y + label.place.height, qz::kInfoWindow.clientHeight) << label.name;
    }
}

} // namespace
