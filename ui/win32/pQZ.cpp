/*
 * Entry point of the Windows program; it hands its instance to RunProgram.
 */
#include "ui/win32/program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return qz::win32::RunProgram(instance);
}
