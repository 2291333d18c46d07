#pragma once

// The one view without a toolkit: it keeps what the logic told it to show, the up-downs'
// positions (a PositionStore) among it, as a toolkit's controls would. The tests drive the logic
// through it, the page's markup takes the window's first look from it, and a new front end can
// start from it.

#include "window/main_window.h"
#include "window/position_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class RecordingView : public MainView {
public:
    // The captions as the tables give them in the column, every button enabled, nothing shown
    // yet.
    explicit RecordingView(Column column);

    // The position last shown.
    std::int16_t Position(ControlId upDown) const { return positions.Get(upDown); }
    void SetPosition(ControlId upDown, std::int16_t position) override {
        positions.Set(upDown, position);
    }
    void SetCaption(ControlId label, std::string_view text) override {
        captions[label] = std::string(text);
    }
    void SetEnabled(ControlId button, bool on) override { enabled[button] = on; }
    void ShowImage(ControlId image) override { ++imagesShown[image]; }
    void ShowInfoWindow() override { ++infoWindowsShown; }
    void SaveExport(std::string_view bytes) override { exports.emplace_back(bytes); }
    void FocusButton(ControlId button) override { focused = button; }

    PositionStore positions;
    std::map<ControlId, std::string> captions;
    std::map<ControlId, bool> enabled;
    std::map<ControlId, int> imagesShown;
    int infoWindowsShown = 0;
    std::vector<std::string> exports;
    ControlId focused = ControlId::Client;
};

} // namespace qz
