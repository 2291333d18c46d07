#pragma once

// What every front end does alike, once: the error box's text and caption, the names that
// assistive technology speaks, the export's file name, and the held up-down's repeat.

#include "window/controls.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace qz {

// --- The error box ---------------------------------------------------------------------

// The program's title, the caption of its error boxes: the program file's name without
// folder and extension, every character after the first in lower case ("/usr/bin/pQZ" and
// "C:\\pQZ.exe" give "pqz"). Without a name (the page): Text(TextId::ProgramTitle).
std::string ProgramTitle(std::string_view programPath);

// The text an error box shows for a failure's message: "." appended when the message is not
// empty and its last character is above "." (a character beyond ASCII always is).
std::string ErrorBoxText(std::string_view message);

// The message of a failure: what() of a standard exception, else "Unbekannter Fehler".
std::string FailureMessage(const std::exception_ptr& failure);

// --- Assistive technology --------------------------------------------------------------

// What an up-down sets (the step's and the threshold's: their group box's caption, the
// maximum "Maximalwert", a die count "Anzahl W4"), or the chart's name.
std::string AccessibleName(ControlId control);
// The names of an up-down's two step buttons, where a front end has them ("Anzahl W4
// erhöhen").
std::string StepUpName(ControlId upDown);
std::string StepDownName(ControlId upDown);
// The chart's description: which entries the drawn distribution has and, when the pointer
// has read one since, the readout; before the first distribution (maximum < 1) that there is
// none.
std::string ChartDescription(std::int32_t maximum, std::string_view readout);

// --- The export's file name ------------------------------------------------------------

// "Verteilung.xls": the name proposed where the user gives none.
std::string ExportDefaultName();
// A name without an extension gets ".xls"; one with any extension is kept.
std::string WithExportSuffix(std::string_view name);
// A download's name from what the user typed: trimmed, characters that no file system takes
// (controls, / \ : * ? " < > |) as "_", leading dots dropped, then ExportDefaultName() when
// nothing is left, else WithExportSuffix.
std::string ExportDownloadName(std::string_view given);

// --- The held up-down ------------------------------------------------------------------

// A press steps once at once; held, the arrow steps again after the delay and then after
// every interval, never faster: slow enough to let go on the value wanted.
inline constexpr int kRepeatDelayMs = 400;
inline constexpr int kRepeatIntervalMs = 100;

// The steps an arrow held for heldMs makes, the first one of the press included.
int StepsWhileHeld(int heldMs);

} // namespace qz
