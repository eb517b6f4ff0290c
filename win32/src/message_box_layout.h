// The message box's geometry and keys, whatever draws it: each display
// backend measures the text and the OK label with its own fonts, and the box
// and its button are placed from those sizes alone.
#pragma once

namespace win32 {

constexpr char messageBoxOkLabel[] = "OK";
// The space around the text and the button, and the text's left and top.
constexpr int messageBoxMargin = 16;

struct MessageBoxLayout {
    int width = 0, height = 0;
    int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;

    bool onButton(double x, double y) const {
        return x >= buttonX && y >= buttonY && x < buttonX + buttonWidth && y < buttonY + buttonHeight;
    }
};

// The box for text and label of these pixel sizes, kept within a screen of
// the given size when it is known (0 when not).
MessageBoxLayout layOutMessageBox(int textWidth, int textHeight, int labelWidth, int labelHeight,
                                  int screenWidth = 0, int screenHeight = 0);

// Return, keypad Enter, Escape and space dismiss the box.
bool dismissesMessageBox(unsigned long keysym);

} // namespace win32
