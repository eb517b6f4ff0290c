// What the areas of the layer's core call of each other.
#pragma once

#include "objects.h"

#include <string>

namespace win32 {

// messages
// WM_KEYDOWN's lParam bit: Alt was held.
constexpr LPARAM altHeldBit = 1 << 29;
LRESULT sendMessage(WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard input waits behind every posted message.
void postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void dropQueuedMessagesFor(HWND window);

// window classes
// The class a name or class atom names, or null.
const WindowClass* findClass(const char* nameOrAtom);

// wgl
void releaseContextOfWindow(WindowRecord& window);

// keyboard
UINT virtualKeyFromKeysym(unsigned long keysym);
// Keys that sit in the extended part of the platform's keyboard.
bool isExtendedKey(UINT virtualKey, unsigned long keysym);
UINT characterFromVirtualKey(UINT virtualKey, bool shift);

// kernel (noteFailureReason is in display_backend.h)
void forgetFailureReason();
// The reason noted since the last forgetFailureReason, once; empty if none.
std::string takeFailureReason();

// display settings
// Restores a switched display mode (at exit, or when a termination signal
// was recorded) and, for a signal, ends the process by it.
void actOnPendingSignal();

} // namespace win32
