#include "message_box_layout.h"

#include "keysyms.h"

#include <algorithm>

namespace win32 {
namespace {

constexpr int minimumWidth = 240;
constexpr int buttonMinimumWidth = 80;
constexpr int buttonPaddingY = 6;

} // namespace

MessageBoxLayout layOutMessageBox(int textWidth, int textHeight, int labelWidth, int labelHeight,
                                  int screenWidth, int screenHeight) {
    const int margin = messageBoxMargin;
    MessageBoxLayout box;
    box.buttonWidth = std::max(buttonMinimumWidth, labelWidth + 2 * margin);
    box.buttonHeight = labelHeight + 2 * buttonPaddingY;
    box.width = std::max({minimumWidth, textWidth, box.buttonWidth}) + 2 * margin;
    box.height = margin + textHeight + margin + box.buttonHeight + margin;
    if (screenWidth > 0)
        box.width = std::min(box.width, screenWidth);
    if (screenHeight > 0)
        box.height = std::min(box.height, screenHeight);
    box.buttonX = (box.width - box.buttonWidth) / 2;
    box.buttonY = box.height - margin - box.buttonHeight;
    return box;
}

bool dismissesMessageBox(unsigned long keysym) {
    return keysym == keysym::returnKey || keysym == keysym::keypadEnter || keysym == keysym::escape ||
           keysym == keysym::space;
}

} // namespace win32
