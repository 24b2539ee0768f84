#pragma once
// Engine key codes. The values of Back (6) and Backspace (7) are part of the module's contract;
// the desktop host maps Escape and the Android back key to Back. Keys without an engine name
// arrive as None.

namespace engine {

enum class KeyCode : int {
    None = 0,
    Back = 6,
    Backspace = 7,
    Tab = 8,
    Enter = 9,
    Space = 10,
    Delete = 11,
    Left = 12,
    Right = 13,
    Up = 14,
    Down = 15,
    Home = 16,
    End = 17,
    Menu = 18,
};

constexpr int key_code_value(KeyCode code) { return static_cast<int>(code); }

} // namespace engine
