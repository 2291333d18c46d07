#pragma once

// The designed layout of the main window and the info window as data, for every front end
// alike: each control's kind, name, parent, place and size, caption, font, range and start
// position and tab order, and the main window's menu. A front end creates its widgets by
// walking the tables in order and keeps nothing of its own but the toolkit's look.
//
// Places and sizes are pixels designed at 96 pixels per inch; a place is the left and top of
// a control relative to its parent's top-left corner (the window's client area, or the group
// box). A caption is a text id of the catalog (texts/texts.h), looked up when it is shown, or a
// fixed string (numbers, die labels). Labels size themselves to their caption: the size given is
// the design size; a left-aligned label keeps its left edge, a right-aligned one its right edge.

#include "probability/dice.h"
#include "texts/texts.h"
#include "version.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// A caption as the tables hold it: a text of the catalog, with a fixed tail where one follows
// it ("v." and the version), or a fixed string alone; empty for controls without one.
class Caption {
public:
    constexpr Caption() = default;
    // Implicit, so that the tables read as lists of captions.
    constexpr Caption(TextId text, std::string_view tail = {})
        : text_(text), fromCatalog_(true), fixed_(tail) {}
    constexpr Caption(std::string_view fixed) : fixed_(fixed) {}
    constexpr Caption(const char* fixed) : fixed_(fixed) {}

    // The words shown, in the column given.
    std::string Shown(Column column) const {
        std::string shown(fromCatalog_ ? qz::Text(text_, column) : std::string_view());
        shown += fixed_;
        return shown;
    }
    constexpr bool Empty() const { return !fromCatalog_ && fixed_.empty(); }
    constexpr bool FromCatalog() const { return fromCatalog_; }
    constexpr TextId Text() const { return text_; }

private:
    TextId text_{};
    bool fromCatalog_ = false;
    std::string_view fixed_;
};

enum class ControlKind : std::uint8_t { GroupBox, Label, Button, UpDown, Image };

// The window font is 11 pixels high, regular; the bold font 13 pixels, bold; the info title
// font 16 pixels, bold. The face is the front end's: a sans-serif that the platform has.
enum class FontRole : std::uint8_t { Window, Bold, InfoTitle };

struct FontStyle {
    std::int32_t pixelHeight;
    bool bold;
};

constexpr FontStyle FontOf(FontRole role) {
    switch (role) {
    case FontRole::Window:
        return {11, false};
    case FontRole::Bold:
        return {13, true};
    case FontRole::InfoTitle:
        return {16, true};
    }
    return {11, false};
}

enum class Alignment : std::uint8_t { Left, Right };

struct Place {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const Place&, const Place&) = default;
};

// Every control of the main window, in creation order: the index of a control's row in
// kMainControls. Client is the window's client area, the parent of the top-level controls.
enum class ControlId : std::uint8_t {
    GroupBox1,
    lblw4,
    Label2,
    Label3,
    lblw6,
    Label5,
    lblw8,
    Label7,
    lblw10,
    Label9,
    lblw12,
    Label11,
    lblw20,
    udw4,
    udw6,
    udw8,
    udw10,
    udw12,
    udw20,
    GroupBox2,
    lblS,
    Label4,
    udS,
    GroupBox3,
    lblP,
    GroupBox4,
    lblTS,
    Label6,
    udTS,
    GroupBox5,
    imgP,
    Label1,
    Label8,
    lbldiamax,
    imgcy,
    imgcx,
    btncalc,
    GroupBox6,
    lblmax,
    Label10,
    udmax,
    btndraw,
    Client,
};

inline constexpr std::size_t kMainControlCount = static_cast<std::size_t>(ControlId::Client);

// An up-down's range and its position when the window is created; the positions are
// 16-bit, as the controls keep them.
struct UpDownRange {
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    std::int16_t start = 0;
};

struct Control {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    ControlId parent;
    Place place;
    Caption caption; // empty for up-downs and images
    FontRole font = FontRole::Window;
    // Within the parent; -1 for labels and images, which take no part in it. Only the
    // buttons take the keyboard focus: group boxes are passed over, up-downs are no tab stop.
    std::int8_t tabOrder = -1;
    UpDownRange range{};                      // up-downs only
    ControlId valueLabel = ControlId::Client; // an up-down's label that shows its position
    Alignment alignment = Alignment::Left;
    bool transparent = false; // images: white pixels are not painted
};

namespace controls_detail {

constexpr std::int16_t Short(std::int32_t value) {
    return static_cast<std::int16_t>(value);
}

constexpr Control GroupBoxRow(ControlId id, std::string_view name, Place place, Caption caption,
                              std::int8_t tabOrder) {
    return {id,    name,    ControlKind::GroupBox, ControlId::Client,
            place, caption, FontRole::Window,      tabOrder};
}

constexpr Control LabelRow(ControlId id, std::string_view name, ControlId parent, Place place,
                           Caption caption, FontRole font = FontRole::Bold,
                           Alignment alignment = Alignment::Left) {
    return {id, name,          ControlKind::Label, parent,   place, caption, font,
            -1, UpDownRange{}, ControlId::Client,  alignment};
}

// Every up-down is 11 x 16.
constexpr Control UpDownRow(ControlId id, std::string_view name, ControlId parent, std::int32_t x,
                            std::int32_t y, std::int8_t tabOrder, UpDownRange range,
                            ControlId valueLabel) {
    return {id,       name,  ControlKind::UpDown, parent, Place{x, y, 11, 16}, {}, FontRole::Window,
            tabOrder, range, valueLabel};
}

constexpr Control ButtonRow(ControlId id, std::string_view name, Place place, Caption caption,
                            std::int8_t tabOrder) {
    return {id,    name,    ControlKind::Button, ControlId::Client,
            place, caption, FontRole::Window,    tabOrder};
}

constexpr Control ImageRow(ControlId id, std::string_view name, Place place, bool transparent) {
    return {id,
            name,
            ControlKind::Image,
            ControlId::GroupBox5,
            place,
            {},
            FontRole::Window,
            -1,
            UpDownRange{},
            ControlId::Client,
            Alignment::Left,
            transparent};
}

constexpr UpDownRange kCount{Short(kMinCount), Short(kMaxCount), 0};

} // namespace controls_detail

// The main window's controls in creation order; each group box comes before its children.
// Where labels and images of one parent overlap, the later one lies on top, for painting and
// for the pointer; group boxes, buttons and up-downs lie above the labels and images of the
// same parent.
// clang-format off
inline constexpr std::array<Control, kMainControlCount> kMainControls = [] {
    using namespace controls_detail;
    using C = ControlId;
    using X = TextId;
    return std::array<Control, kMainControlCount>{{
        GroupBoxRow(C::GroupBox1, "GroupBox1", {5, 45, 321, 41}, X::DiceGroup, 0),
        LabelRow(C::lblw4, "lblw4", C::GroupBox1, {5, 15, 9, 16}, "0"),
        LabelRow(C::Label2, "Label2", C::GroupBox1, {25, 15, 23, 16}, kDieTypes[0].label),
        LabelRow(C::Label3, "Label3", C::GroupBox1, {75, 15, 23, 16}, kDieTypes[1].label),
        LabelRow(C::lblw6, "lblw6", C::GroupBox1, {55, 15, 9, 16}, "0"),
        LabelRow(C::Label5, "Label5", C::GroupBox1, {125, 15, 23, 16}, kDieTypes[2].label),
        LabelRow(C::lblw8, "lblw8", C::GroupBox1, {105, 15, 9, 16}, "0"),
        LabelRow(C::Label7, "Label7", C::GroupBox1, {175, 15, 31, 16}, kDieTypes[3].label),
        LabelRow(C::lblw10, "lblw10", C::GroupBox1, {155, 15, 9, 16}, "0"),
        LabelRow(C::Label9, "Label9", C::GroupBox1, {230, 15, 31, 16}, kDieTypes[4].label),
        LabelRow(C::lblw12, "lblw12", C::GroupBox1, {210, 15, 9, 16}, "0"),
        LabelRow(C::Label11, "Label11", C::GroupBox1, {285, 15, 31, 16}, kDieTypes[5].label),
        LabelRow(C::lblw20, "lblw20", C::GroupBox1, {265, 15, 9, 16}, "0"),
        UpDownRow(C::udw4, "udw4", C::GroupBox1, 15, 15, 0, kCount, C::lblw4),
        UpDownRow(C::udw6, "udw6", C::GroupBox1, 65, 15, 1, kCount, C::lblw6),
        UpDownRow(C::udw8, "udw8", C::GroupBox1, 115, 15, 2, kCount, C::lblw8),
        UpDownRow(C::udw10, "udw10", C::GroupBox1, 165, 15, 3, kCount, C::lblw10),
        UpDownRow(C::udw12, "udw12", C::GroupBox1, 220, 15, 4, kCount, C::lblw12),
        UpDownRow(C::udw20, "udw20", C::GroupBox1, 275, 15, 5, kCount, C::lblw20),

        GroupBoxRow(C::GroupBox2, "GroupBox2", {85, 0, 91, 41}, X::ThresholdGroup, 1),
        LabelRow(C::lblS, "lblS", C::GroupBox2, {45, 15, 17, 16}, "10"),
        LabelRow(C::Label4, "Label4", C::GroupBox2, {10, 15, 18, 16}, X::ThresholdLabel),
        UpDownRow(C::udS, "udS", C::GroupBox2, 30, 15, 0,
               {Short(kMinThreshold), Short(kMaxThreshold), 10}, C::lblS),

        GroupBoxRow(C::GroupBox3, "GroupBox3", {5, 90, 256, 41}, X::ProbabilityGroup, 2),
        LabelRow(C::lblP, "lblP", C::GroupBox3, {5, 15, 62, 16}, "P(X>10)="),

        GroupBoxRow(C::GroupBox4, "GroupBox4", {5, 0, 76, 41}, X::StepGroup, 4),
        LabelRow(C::lblTS, "lblTS", C::GroupBox4, {45, 15, 9, 16}, "3"),
        LabelRow(C::Label6, "Label6", C::GroupBox4, {5, 15, 21, 16}, X::StepLabel),
        UpDownRow(C::udTS, "udTS", C::GroupBox4, 30, 15, 0,
               {Short(kMinStep), Short(kMaxStep), Short(kMinStep)}, C::lblTS),

        GroupBoxRow(C::GroupBox5, "GroupBox5", {5, 135, 321, 236}, X::ChartGroup, 5),
        ImageRow(C::imgP, "imgP", {10, 15, 306, 206}, false),
        LabelRow(C::Label1, "Label1", C::GroupBox5, {4, 15, 6, 13}, "1", FontRole::Window),
        LabelRow(C::Label8, "Label8", C::GroupBox5, {4, 221, 6, 13}, "0", FontRole::Window),
        LabelRow(C::lbldiamax, "lbldiamax", C::GroupBox5, {305, 221, 12, 13}, "10", FontRole::Window,
              Alignment::Right),
        ImageRow(C::imgcy, "imgcy", {5, 15, 6, 206}, true),
        ImageRow(C::imgcx, "imgcx", {10, 220, 306, 6}, true),

        ButtonRow(C::btncalc, "btncalc", {265, 90, 61, 21}, X::SingleValueButton, 3),

        GroupBoxRow(C::GroupBox6, "GroupBox6", {180, 0, 146, 41}, X::MaximumGroup, 7),
        LabelRow(C::lblmax, "lblmax", C::GroupBox6, {114, 15, 17, 16}, "20"),
        LabelRow(C::Label10, "Label10", C::GroupBox6, {10, 15, 90, 16}, X::MaximumLabel),
        UpDownRow(C::udmax, "udmax", C::GroupBox6, 100, 15, 0,
               {Short(kMinMaximum), Short(kMaxMaximum), 20}, C::lblmax),

        ButtonRow(C::btndraw, "btndraw", {265, 110, 61, 21}, X::DistributionButton, 6),
    }};
}();
// clang-format on

// ControlOf looks a control up by its place in the table.
static_assert([] {
    for (std::size_t i = 0; i < kMainControls.size(); ++i) {
        if (static_cast<std::size_t>(kMainControls[i].id) != i) {
            return false;
        }
    }
    return true;
}());

// Every id but Client.
constexpr const Control& ControlOf(ControlId id) {
    return kMainControls[static_cast<std::size_t>(id)];
}

constexpr std::string_view ControlName(ControlId id) {
    return id == ControlId::Client ? std::string_view("client") : ControlOf(id).name;
}

// The six dice count up-downs and their labels, in die-type order (W4 to W20).
inline constexpr std::array<ControlId, kDieTypeCount> kDiceUpDowns{
    ControlId::udw4,  ControlId::udw6,  ControlId::udw8,
    ControlId::udw10, ControlId::udw12, ControlId::udw20};
inline constexpr std::array<ControlId, kDieTypeCount> kDiceLabels{
    ControlId::lblw4,  ControlId::lblw6,  ControlId::lblw8,
    ControlId::lblw10, ControlId::lblw12, ControlId::lblw20};

// A top-level window: its object name, caption, client area (below the menu bar, if any)
// and the designed place of its outer top-left corner on the screen. Both windows have the
// frame of a tool window (fixed size, a close box only) and the button-face background.
struct WindowFrame {
    std::string_view name;
    Caption caption;
    std::int32_t clientWidth;
    std::int32_t clientHeight;
    std::int32_t left;
    std::int32_t top;
};

inline constexpr WindowFrame kMainWindow{"frmQZ", TextId::MainCaption, 331, 376, 601, 149};

// The main menu mmQZ in order: each menu is followed by its items. A caption's "&" marks
// the access key, which is also given as mnemonic (0: none). No item has a shortcut key and
// every item is always enabled.
enum class MenuId : std::uint8_t { Datei1, Diagrammexportieren1, Hilfe1, Info1 };

struct MenuEntry {
    MenuId id;
    std::string_view name;
    bool isMenu; // a menu of the menu bar; otherwise an item of the menu before it
    Caption caption;
    char mnemonic;
};

inline constexpr std::string_view kMainMenuName = "mmQZ";

inline constexpr std::array<MenuEntry, 4> kMainMenu{{
    {MenuId::Datei1, "Datei1", true, TextId::FileMenu, 'D'},
    {MenuId::Diagrammexportieren1, "Diagrammexportieren1", false, TextId::ExportItem, 'E'},
    {MenuId::Hilfe1, "Hilfe1", true, TextId::HelpMenu, 'H'},
    {MenuId::Info1, "Info1", false, TextId::InfoItem, 0},
}};

// The export's save dialog: its object name, and the one file type it offers.
inline constexpr std::string_view kSaveDialogName = "sdDiag";
inline constexpr TextId kExportFilterName = TextId::ExportFilter;
inline constexpr TextId kExportSuffix = TextId::ExportSuffix;

inline constexpr WindowFrame kInfoWindow{"frmInfo", TextId::InfoCaption, 261, 81, 548, 265};

// The version the info window shows after "v.": debian/changelog's, through version.h.
inline constexpr std::string_view kProgramVersion = QZ_VERSION;

// The info window's six labels in creation order; all children of its client area. A width
// of 0: as wide as the text.
struct InfoLabel {
    std::string_view name;
    Place place;
    Caption caption;
    FontRole font;
};

inline constexpr std::array<InfoLabel, 6> kInfoLabels{{
    {"Label1", {5, 5, 251, 20}, TextId::InfoTitle, FontRole::InfoTitle},
    {"Label2", {5, 35, 0, 13}, TextId::InfoCredit, FontRole::Window},
    {"Label3", {5, 50, 0, 13}, TextId::InfoYear, FontRole::Window},
    {"Label4", {225, 25, 33, 16}, {TextId::InfoVersion, kProgramVersion}, FontRole::Bold},
    {"Label5", {5, 65, 40, 13}, TextId::InfoContact, FontRole::Window},
    {"Label6", {50, 65, 0, 13}, TextId::InfoAddress, FontRole::Window},
}};

} // namespace qz
