// The core of the page: a MainView over the page's form controls, and the entry points that
// the core's worker (core.js) calls. It runs in a Web Worker, never on the page's thread:
// the page (page.js) owns the document and sends the user's events; this file owns the state
// and the logic, and tells the worker what to show through Module.qzView, which passes it on.

#include "extended/extended.h"
#include "platform/file_output.h"
#include "platform/locale.h"
#include "probability/dice.h"
#include "probability/number_text.h"
#include "window/chart.h"
#include "window/chart_geometry.h"
#include "window/controls.h"
#include "window/error_box.h"
#include "window/export_name.h"
#include "window/main_window.h"
#include "window/raster.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// clang-format off
EM_JS(void, qz_view_set_position, (int id, int position), {
    Module.qzView.setPosition(id, position);
});
EM_JS(void, qz_view_set_caption, (int id, const char* text, int length), {
    Module.qzView.setCaption(id, UTF8ToString(text, length));
});
EM_JS(void, qz_view_set_enabled, (int id, int enabled), {
    Module.qzView.setEnabled(id, enabled !== 0);
});
EM_JS(void, qz_view_show_image, (int id), {
    Module.qzView.showImage(id);
});
EM_JS(void, qz_view_show_info, (), {
    Module.qzView.showInfo();
});
EM_JS(void, qz_view_save_export, (const char* bytes, int length, const char* name, int size), {
    // A copy: the page keeps the bytes after the call, the heap may move.
    Module.qzView.saveExport(HEAPU8.slice(bytes, bytes + length), UTF8ToString(name, size));
});
// The file name as the user typed it, in the heap (freed by the caller).
EM_JS(char*, qz_view_export_name, (), {
    return allocateUTF8(Module.qzView.exportName());
});
EM_JS(void, qz_view_show_error, (const char* text, int length), {
    Module.qzView.showError(UTF8ToString(text, length));
});
// clang-format on

namespace {

using qz::ControlId;

int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

// The page's form controls as the logic tells them what to show; the logic keeps the
// positions. A view that is not shown tells the page nothing.
class PageView final : public qz::MainView {
public:
    PageView(bool shown, qz::Column column) : shown_(shown), column_(column) {}

    void SetPosition(ControlId upDown, std::int16_t position) override {
        if (shown_) {
            qz_view_set_position(static_cast<int>(upDown), position);
        }
    }

    void SetCaption(ControlId label, std::string_view text) override {
        if (shown_) {
            qz_view_set_caption(static_cast<int>(label), text.data(), Length(text));
        }
    }

    void SetEnabled(ControlId button, bool enabled) override {
        if (shown_) {
            qz_view_set_enabled(static_cast<int>(button), enabled ? 1 : 0);
        }
    }

    void ShowImage(ControlId image) override {
        if (shown_) {
            qz_view_show_image(static_cast<int>(image));
        }
    }

    void ShowInfoWindow() override {
        if (shown_) {
            qz_view_show_info();
        }
    }

    void SaveExport(std::string_view bytes) override {
        if (!shown_) {
            return;
        }
        char* typed = qz_view_export_name();
        const std::string name = qz::ExportDownloadName(typed != nullptr ? typed : "", column_);
        std::free(typed);
        // A name longer than a file system keeps: the browser would drop the download
        // without a word, so the user hears of it as of any refused file name.
        if (name.size() > kMaxFileNameBytes) {
            throw qz::platform::InOutError(qz::platform::FailureKind::PathNotFound, ENAMETOOLONG);
        }
        qz_view_save_export(bytes.data(), Length(bytes), name.data(), Length(name));
    }

    // Most file systems take 255 bytes, of which the browser needs 11 for the name of its
    // partial download (".crdownload").
    static constexpr std::size_t kMaxFileNameBytes = 244;

private:
    bool shown_;
    qz::Column column_;
};

// The page's markup is built in the catalog's first column (ui/web/markup.cpp); the core starts in
// the same.
constexpr qz::Column kPageColumn = qz::kFirstColumn;

struct Page {
    explicit Page(qz::Column textColumn) : column(textColumn), view(true, textColumn) {}

    qz::Column column;
    PageView view;
    qz::MainWindowLogic logic{view, qz::platform::LocaleDecimalSeparator()};
};

Page* page = nullptr;

// The column of the texts the core makes: the started page's, before the start the one it
// starts in.
qz::Column TextColumn() {
    return page != nullptr ? page->column : kPageColumn;
}

// Every entry point runs to its end or reports its exception's message to the page, as the
// desktop's error box does; nothing is rolled back.
template <typename Action> int Guarded(Action action) {
    return qz::RunGuarded(action,
                          [](const std::exception_ptr& failure) {
                              const std::string text = qz::ErrorBoxText(
                                  qz::FailureMessage(failure, TextColumn()), TextColumn());
                              qz_view_show_error(text.data(), Length(text));
                          })
               ? 0
               : 1;
}

bool IsControl(int id) {
    return id >= 0 && static_cast<std::size_t>(id) < qz::kMainControlCount;
}

ControlId Control(int id) {
    if (!IsControl(id)) {
        throw std::out_of_range("no control " + std::to_string(id));
    }
    return static_cast<ControlId>(id);
}

// Texts handed to the script stay valid until the next call that returns one.
const char* Handed(std::string_view text) {
    static std::string held;
    held.assign(text);
    return held.c_str();
}

} // namespace

extern "C" {

// --- The tables the page builds its controls from ----------------------------------------

EMSCRIPTEN_KEEPALIVE int qz_control_count() {
    return static_cast<int>(qz::kMainControlCount);
}
EMSCRIPTEN_KEEPALIVE const char* qz_control_name(int id) {
    return IsControl(id) ? Handed(qz::ControlOf(static_cast<ControlId>(id)).name) : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* qz_control_caption(int id) {
    return IsControl(id)
               ? Handed(qz::ControlOf(static_cast<ControlId>(id)).caption.Shown(TextColumn()))
               : nullptr;
}
EMSCRIPTEN_KEEPALIVE int qz_control_kind(int id) {
    return IsControl(id) ? static_cast<int>(qz::ControlOf(static_cast<ControlId>(id)).kind) : -1;
}
// 0 minimum, 1 maximum, 2 start position.
EMSCRIPTEN_KEEPALIVE int qz_control_range(int id, int which) {
    if (!IsControl(id)) {
        return 0;
    }
    const qz::UpDownRange& range = qz::ControlOf(static_cast<ControlId>(id)).range;
    return which == 0 ? range.minimum : which == 1 ? range.maximum : range.start;
}
EMSCRIPTEN_KEEPALIVE int qz_control_value_label(int id) {
    return IsControl(id) ? static_cast<int>(qz::ControlOf(static_cast<ControlId>(id)).valueLabel)
                         : -1;
}
// Places and sizes: 0 left, 1 top, 2 width, 3 height.
EMSCRIPTEN_KEEPALIVE int qz_control_place(int id, int which) {
    if (!IsControl(id)) {
        return 0;
    }
    const qz::Place& place = qz::ControlOf(static_cast<ControlId>(id)).place;
    const std::array<std::int32_t, 4> values{place.x, place.y, place.width, place.height};
    return which >= 0 && which < 4 ? values[static_cast<std::size_t>(which)] : 0;
}
EMSCRIPTEN_KEEPALIVE int qz_menu_count() {
    return static_cast<int>(qz::kMainMenu.size());
}
EMSCRIPTEN_KEEPALIVE const char* qz_menu_caption(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= qz::kMainMenu.size()) {
        return nullptr;
    }
    return Handed(qz::kMainMenu[static_cast<std::size_t>(item)].caption.Shown(TextColumn()));
}
EMSCRIPTEN_KEEPALIVE const char* qz_window_caption(int window) {
    return Handed((window == 0 ? qz::kMainWindow : qz::kInfoWindow).caption.Shown(TextColumn()));
}
EMSCRIPTEN_KEEPALIVE int qz_info_count() {
    return static_cast<int>(qz::kInfoLabels.size());
}
EMSCRIPTEN_KEEPALIVE const char* qz_info_caption(int label) {
    if (label < 0 || static_cast<std::size_t>(label) >= qz::kInfoLabels.size()) {
        return nullptr;
    }
    return Handed(qz::kInfoLabels[static_cast<std::size_t>(label)].caption.Shown(TextColumn()));
}
EMSCRIPTEN_KEEPALIVE const char* qz_export_name() {
    return Handed(qz::Text(qz::kExportFilterName, TextColumn()));
}

// --- Events ------------------------------------------------------------------------------

// The window is shown: the logic starts with the browser's decimal separator.
EMSCRIPTEN_KEEPALIVE int qz_start() {
    return Guarded([] {
        delete page;
        page = nullptr;
        page = new Page(kPageColumn);
        page->logic.FormShow();
    });
}

// The largest clicks once, on a window nobody sees: the browser first runs WebAssembly from
// a quick compilation several times slower than its optimised one, which it makes in the
// background for what has run a while. Warmed in the worker at load, the user's first click
// is as fast as any later one, and the page's thread never waits for it. In two pieces (0:
// the largest distribution, 1: the largest single value), which the worker runs on timers of
// their own, so that a click given meanwhile waits for one piece at most.
EMSCRIPTEN_KEEPALIVE int qz_warm_up(int piece) {
    return Guarded([piece] {
        PageView hidden(false, TextColumn());
        qz::MainWindowLogic logic{hidden};
        logic.FormShow();
        const auto set = [&](ControlId upDown, std::int32_t position) {
            logic.UserStepped(upDown, position - logic.Position(upDown));
        };
        if (piece == 0) {
            set(ControlId::udTS, qz::kMaxStep);
            set(ControlId::udmax, qz::kMaxMaximum);
            logic.ButtonClicked(ControlId::btndraw);
            return;
        }
        for (const ControlId die : {ControlId::udw4, ControlId::udw6, ControlId::udw8,
                                    ControlId::udw10, ControlId::udw12, ControlId::udw20}) {
            set(die, qz::kMaxCount);
        }
        set(ControlId::udS, qz::kMaxThreshold);
        logic.ButtonClicked(ControlId::btncalc);
    });
}

// The user set an up-down to position (clamped to its range); an event only when that
// changed the position. Returns the position the control keeps.
EMSCRIPTEN_KEEPALIVE int qz_user_set_position(int id, int position) {
    int kept = 0;
    Guarded([&] {
        const ControlId upDown = Control(id);
        const qz::UpDownRange& range = qz::ControlOf(upDown).range;
        const int clamped = std::clamp<int>(position, range.minimum, range.maximum);
        page->logic.UserStepped(upDown, clamped - page->logic.Position(upDown));
        kept = page->logic.Position(upDown);
    });
    return kept;
}

// One step of an up-down's arrow: from the position it keeps when the step is handled.
EMSCRIPTEN_KEEPALIVE int qz_user_step(int id, int direction) {
    int kept = 0;
    Guarded([&] {
        const ControlId upDown = Control(id);
        page->logic.UserStepped(upDown, direction < 0 ? -1 : 1);
        kept = page->logic.Position(upDown);
    });
    return kept;
}

EMSCRIPTEN_KEEPALIVE int qz_position(int id) {
    return IsControl(id) && page != nullptr &&
                   qz::ControlOf(static_cast<ControlId>(id)).kind == qz::ControlKind::UpDown
               ? page->logic.Position(static_cast<ControlId>(id))
               : 0;
}

EMSCRIPTEN_KEEPALIVE int qz_button(int id) {
    return Guarded([&] { page->logic.ButtonClicked(Control(id)); });
}

EMSCRIPTEN_KEEPALIVE int qz_pointer(int x, int y) {
    return Guarded([&] { page->logic.PointerMoved(x, y); });
}

// The readout at entry k of the table (limited to it) from the keyboard, the marks on the
// entry's point of the curve. Nothing without a table.
EMSCRIPTEN_KEEPALIVE int qz_pointer_entry(int k) {
    return Guarded([&] { page->logic.EntryRead(k); });
}

// The entry under the readout's column, or -1 without a table.
EMSCRIPTEN_KEEPALIVE int qz_readout_entry() {
    if (page == nullptr || page->logic.State().distribution.empty()) {
        return -1;
    }
    const qz::CalculatorState& state = page->logic.State();
    return qz::ReadoutIndex(page->logic.Image(ControlId::imgP).Width(),
                            static_cast<std::int32_t>(state.distribution.size() - 1),
                            state.lastMarkX);
}

// The readout's text of entry k, as the label shows it.
EMSCRIPTEN_KEEPALIVE const char* qz_readout_text(int k) {
    if (k < 0 || page == nullptr ||
        static_cast<std::size_t>(k) >= page->logic.State().distribution.size()) {
        return nullptr;
    }
    const double entry = page->logic.State().distribution[static_cast<std::size_t>(k)];
    return Handed(qz::ReadoutText(k, qz::WidenToExtended(entry), page->logic.DecimalSeparator()));
}

EMSCRIPTEN_KEEPALIVE int qz_menu(int item) {
    return Guarded([&] {
        if (item < 0 || static_cast<std::size_t>(item) >= qz::kMainMenu.size()) {
            throw std::out_of_range("no menu item " + std::to_string(item));
        }
        page->logic.MenuChosen(qz::kMainMenu[static_cast<std::size_t>(item)].id);
    });
}

// The browser's language changed: texts made from now on take its separator.
EMSCRIPTEN_KEEPALIVE int qz_language_changed() {
    return Guarded([] { page->logic.SetDecimalSeparator(qz::platform::LocaleDecimalSeparator()); });
}

EMSCRIPTEN_KEEPALIVE int qz_decimal_separator() {
    return page != nullptr ? page->logic.DecimalSeparator() : '.';
}

// --- What the page shows -----------------------------------------------------------------

// An image's pixels (0xAARRGGBB, rows from the top), or null before its first drawing.
EMSCRIPTEN_KEEPALIVE const qz::Pixel* qz_image_pixels(int id) {
    if (page == nullptr || !IsControl(id)) {
        return nullptr;
    }
    const qz::Raster* picture = page->logic.Image(static_cast<ControlId>(id)).Picture();
    return picture != nullptr ? picture->Data() : nullptr;
}

// The chart's area as a canvas takes it: R, G, B, A bytes, rows from the top, transparent
// where no image has painted, the strips' marks in markColor (0xRRGGBB): the page's text
// colour, so that they stand out from the ground the strips let through in every colour
// scheme. Composed here, not pixel by pixel in the worker's script. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* qz_chart_rgba(int markColor) {
    static std::vector<std::uint8_t> bytes;
    if (page == nullptr) {
        return nullptr;
    }
    qz::Raster area = page->logic.ComposedChartArea(qz::kTransparent);
    const qz::Pixel mark = 0xff000000u | (static_cast<qz::Pixel>(markColor) & 0x00ffffffu);
    for (const ControlId strip : {ControlId::imgcy, ControlId::imgcx}) {
        const qz::Raster* picture = page->logic.Image(strip).Picture();
        if (picture == nullptr) {
            continue;
        }
        const qz::Place place = qz::InChartArea(strip);
        for (std::int32_t y = 0; y < picture->Height(); ++y) {
            for (std::int32_t x = 0; x < picture->Width(); ++x) {
                if (!qz::SameColor(picture->At(x, y), qz::kWhite)) {
                    area.Row(place.y + y)[place.x + x] = mark;
                }
            }
        }
    }
    bytes.resize(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()) *
                 4);
    std::size_t at = 0;
    for (std::int32_t y = 0; y < area.Height(); ++y) {
        const qz::Pixel* row = area.Row(y);
        for (std::int32_t x = 0; x < area.Width(); ++x) {
            const qz::Pixel pixel = row[x];
            bytes[at++] = static_cast<std::uint8_t>(pixel >> 16);
            bytes[at++] = static_cast<std::uint8_t>(pixel >> 8);
            bytes[at++] = static_cast<std::uint8_t>(pixel);
            bytes[at++] = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
    return bytes.data();
}

EMSCRIPTEN_KEEPALIVE int qz_chart_area_size(int which) {
    const qz::Place place = qz::ChartAreaPlace();
    return which == 0 ? place.width : place.height;
}

// The table of the last distribution, for the chart's text alternative: its size, and the
// probability text of entry k as the readout and the export show it.
EMSCRIPTEN_KEEPALIVE int qz_table_size() {
    return page != nullptr ? static_cast<int>(page->logic.State().distribution.size()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* qz_table_entry(int k) {
    if (k < 0 || k >= qz_table_size()) {
        return nullptr;
    }
    const double entry = page->logic.State().distribution[static_cast<std::size_t>(k)];
    return Handed(qz::ProbabilityText(qz::WidenToExtended(entry), page->logic.DecimalSeparator()));
}

} // extern "C"
