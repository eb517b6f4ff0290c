// Classes and windows: RegisterClassA, CreateWindowExA, DestroyWindow,
// IsWindow, ShowWindow, SetForegroundWindow, GetClientRect, AdjustWindowRect,
// GetDC and ReleaseDC.
#include "abuse_driver.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

namespace robustness {
namespace {

// Once d.classNames holds this many names, registerClass turns a roll for a new class into a roll
// for a known one, so the recorded list stops growing there.
constexpr std::size_t classLimit = 12;
// Windows larger than this get no GL drawing: software GL would spend seconds on them.
constexpr int drawableLimit = 2048;

// Hands any raw value from the driver's handle pool to the API unchanged, so stale, destroyed and
// made-up handles reach the calls as they are.
HWND asWindow(std::uintptr_t value) {
    return reinterpret_cast<HWND>(value);
}

// Each character flips case on a fair coin. Class names match without regard to case, so
// "abuse-class-7" and "ABuse-CLASS-7" must name the same class.
std::string flipCase(std::string name, SeededRandom& random) {
    for (char& c : name)
        if (random.percent(50))
            c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                                      ? std::tolower(static_cast<unsigned char>(c))
                                      : std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Compares lengths first, then each character after tolower on both sides, so a name changed by
// flipCase still matches the recorded original.
bool isRegistered(const AbuseDriver& d, const std::string& name) {
    return std::any_of(d.classNames.begin(), d.classNames.end(), [&](const std::string& known) {
        return known.size() == name.size() &&
               std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// One call in ten passes NULL outright. Otherwise a name form is rolled and the other WNDCLASSA
// fields are random. The outcome is judged by the name form and the procedure alone. Only an
// accepted new name is added to the driver's names and atoms.
void registerClass(AbuseDriver& d) {
    if (d.random.percent(10)) {
        d.trace("RegisterClassA(NULL)");
        d.clearLastError();
        d.expectRefused("RegisterClassA(NULL)", RegisterClassA(nullptr) == 0, {ERROR_INVALID_PARAMETER});
        return;
    }
    enum class NameForm { Known, New, Empty, Null, KnownAtom, UnknownAtom } form;
    // The roll runs from 0 to 99. Known takes 0–39, New 40–74, Empty 75–81, Null 82–87, KnownAtom
    // 88–93 and UnknownAtom 94–99. For example, a roll of 80 gives Empty.
    int roll = static_cast<int>(d.random.between(0, 99));
    form = roll < 40   ? NameForm::Known
           : roll < 75 ? NameForm::New
           : roll < 82 ? NameForm::Empty
           : roll < 88 ? NameForm::Null
           : roll < 94 ? NameForm::KnownAtom
                       : NameForm::UnknownAtom;
    // When the list is already at classLimit, picking a known name is possible because the list is
    // then non-empty.
    if (form == NameForm::New && d.classNames.size() >= classLimit)
        form = NameForm::Known;
    std::string name;
    const char* nameArgument = nullptr;
    switch (form) {
    case NameForm::Known:
        name = flipCase(d.random.pick(d.classNames), d.random);
        nameArgument = name.c_str();
        break;
    case NameForm::New:
        // The number can repeat an earlier draw. isRegistered then finds the name, and the call is
        // expected to be refused as already existing.
        name = "abuse-class-" + std::to_string(d.random.between(0, 1000000));
        nameArgument = name.c_str();
        break;
    case NameForm::Empty:
        nameArgument = "";
        break;
    case NameForm::Null:
        break;
    case NameForm::KnownAtom:
        nameArgument = MAKEINTRESOURCEA(d.random.pick(d.classAtoms));
        break;
    case NameForm::UnknownAtom:
        // A class name given as an atom that the driver never recorded is expected to be refused
        // with ERROR_INVALID_PARAMETER below.
        nameArgument = MAKEINTRESOURCEA(d.random.between(1, 0xBFFF));
        break;
    }
    bool withProcedure = d.random.percent(90);

    WNDCLASSA windowClass{};
    // The style, both extra sizes (from -8 to 64, so negatives occur), the instance, the brush and
    // the menu name are random. None of them is part of the verdict.
    windowClass.style = static_cast<UINT>(d.random.next());
    windowClass.lpfnWndProc = withProcedure ? abuseWindowProcedure : nullptr;
    windowClass.cbClsExtra = static_cast<int>(d.random.between(-8, 64));
    windowClass.cbWndExtra = static_cast<int>(d.random.between(-8, 64));
    windowClass.hInstance = reinterpret_cast<HINSTANCE>(d.anyParameter());
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(d.anyParameter());
    windowClass.lpszMenuName = d.random.percent(50) ? nullptr : "menu";
    windowClass.lpszClassName = nameArgument;
    // A pointer value above 0xFFFF is quoted as a string. A value at or below it is shown as an
    // atom, so NULL shows as atom 0.
    std::string call = "RegisterClassA(" +
                       (reinterpret_cast<std::uintptr_t>(nameArgument) > 0xFFFF
                            ? "\"" + std::string(nameArgument) + "\""
                            : "atom " + hex(reinterpret_cast<std::uintptr_t>(nameArgument))) +
                       (withProcedure ? "" : ", no window procedure") + ")";
    d.trace(call);
    // Clearing the last error first means the code that expectRefused checks can only come from
    // this call.
    d.clearLastError();
    ATOM atom = RegisterClassA(&windowClass);
    // These cases are tested first, so a call with no procedure is expected to fail with
    // ERROR_INVALID_PARAMETER even when its name is already registered.
    if (!withProcedure || form == NameForm::Null || form == NameForm::UnknownAtom) {
        d.expectRefused(call, atom == 0, {ERROR_INVALID_PARAMETER});
    } else if (form == NameForm::Empty) {
        // An empty name is refused by the layer; either way no class of that name may break later calls.
        if (atom == 0)
            d.expectRefused(call, true, {ERROR_INVALID_PARAMETER});
    } else if (form == NameForm::KnownAtom || isRegistered(d, name)) {
        // A recorded atom, or any case variant of a recorded name, must be refused as existing.
        d.expectRefused(call, atom == 0, {ERROR_CLASS_ALREADY_EXISTS});
    } else {
        // The name is fresh here, so the call must succeed and return an atom that no recorded
        // class holds. The lists grow only on a nonzero atom, so a wrong refusal leaves no trace
        // in them.
        d.expect(atom != 0, call + ": refused a new class, last error " + std::to_string(GetLastError()));
        d.expect(std::find(d.classAtoms.begin(), d.classAtoms.end(), atom) == d.classAtoms.end(),
                 call + ": an atom given to another class");
        if (atom) {
            d.classNames.push_back(name);
            d.classAtoms.push_back(atom);
        }
    }
}

// Declared ahead so that createWindow can destroy a window instead of creating one when the limit
// is reached.
void destroyWindow(AbuseDriver& d);

// At AbuseDriver::windowLimit this step destroys a window instead, which keeps the window count
// bounded. The Creation record goes in as the creation parameter. It is pushed on d.creations for
// the length of the call, and its seen field is read back as the handle that WM_NCCREATE carried.
void createWindow(AbuseDriver& d) {
    if (d.windows.size() >= AbuseDriver::windowLimit) {
        destroyWindow(d);
        return;
    }
    enum class ClassForm { Name, Atom, UnknownName, UnknownAtom, Null } form;
    int roll = static_cast<int>(d.random.between(0, 99));
    // Name takes 70% of rolls, Atom 12%, UnknownName 8%, UnknownAtom 5% and Null 5%.
    form = roll < 70   ? ClassForm::Name
           : roll < 82 ? ClassForm::Atom
           : roll < 90 ? ClassForm::UnknownName
           : roll < 95 ? ClassForm::UnknownAtom
                       : ClassForm::Null;
    std::string className;
    const char* classArgument = nullptr;
    switch (form) {
    case ClassForm::Name:
        className = flipCase(d.random.pick(d.classNames), d.random);
        classArgument = className.c_str();
        break;
    case ClassForm::Atom:
        classArgument = MAKEINTRESOURCEA(d.random.pick(d.classAtoms));
        break;
    case ClassForm::UnknownName:
        // registerClass only makes abuse-class- names, so none of these are among the names it
        // adds.
        className = "no-such-class-" + std::to_string(d.random.between(0, 1000));
        classArgument = className.c_str();
        break;
    case ClassForm::UnknownAtom: {
        WORD atom = 0;
        // Draws again until the atom is not among the recorded ones. The range starts at 1 because
        // atom 0 would be a NULL class argument.
        do
            atom = static_cast<WORD>(d.random.between(1, 0xFFFF));
        while (std::find(d.classAtoms.begin(), d.classAtoms.end(), atom) != d.classAtoms.end());
        classArgument = MAKEINTRESOURCEA(atom);
        break;
    }
    case ClassForm::Null:
        break;
    }

    // The last choice is a random style with WS_CHILD masked off, so child styles come only from
    // the 6% roll below.
    DWORD style = d.random.pick<DWORD>({WS_OVERLAPPEDWINDOW, WS_POPUP, WS_POPUP | WS_VISIBLE,
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_CAPTION | WS_SYSMENU,
                                        WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                        static_cast<DWORD>(d.random.next()) & ~static_cast<DWORD>(WS_CHILD)});
    if (d.random.percent(6))
        style |= WS_CHILD;
    // In 94% of calls there is no parent. Any nonzero parent value makes the call a child attempt.
    HandleArgument parent = d.random.percent(94) ? HandleArgument{0, "null"} : d.anyWindow();
    auto coordinate = [&] {
        // Each percent roll is drawn only when the one before it fails. That gives 25%
        // CW_USEDEFAULT, then 3% of the rest at extremes, and otherwise a value from -300 to 1300.
        return d.random.percent(25)  ? CW_USEDEFAULT
               : d.random.percent(3) ? d.random.pick({INT_MAX, INT_MIN + 1, -40000, 40000})
                                     : static_cast<int>(d.random.between(-300, 1300));
    };
    auto extent = [&] {
        return d.random.percent(15)  ? CW_USEDEFAULT
               : d.random.percent(2) ? d.random.pick({40000, 100000, INT_MAX})
                                     : static_cast<int>(d.random.between(-50, 900));
    };
    // Declarators are initialised in order, so x, y, width and height are drawn from the seeded
    // sequence in that order and a run can be repeated.
    int x = coordinate(), y = coordinate(), width = extent(), height = extent();
    HMENU menu = d.random.percent(95) ? nullptr : reinterpret_cast<HMENU>(d.anyParameter());
    std::string caption = d.nextCaption();
    // Sometimes the caption gets 100 to 3000 copies of one non-ASCII byte added to its end.
    if (d.random.percent(5))
        caption += std::string(static_cast<std::size_t>(d.random.between(100, 3000)), '\xE9');

    Creation creation;
    creation.style = style;
    creation.x = x;
    creation.y = y;
    creation.width = width;
    creation.height = height;
    // A NULL caption is possible here; the window's recorded caption is then cleared after
    // creation.
    creation.caption = d.random.percent(4) ? nullptr : caption.c_str();
    creation.className = classArgument;
    // Creation is refused at WM_NCCREATE about 4% of the time. Otherwise it is refused at
    // WM_CREATE 4% of the time, and 0 means the procedure accepts.
    creation.refuseAt = d.random.percent(4) ? WM_NCCREATE : d.random.percent(4) ? WM_CREATE : 0;

    bool knownClass = form == ClassForm::Name || form == ClassForm::Atom;
    bool child = (style & WS_CHILD) || parent.value;
    std::string call = "CreateWindowExA(class " +
                       (classArgument && reinterpret_cast<std::uintptr_t>(classArgument) > 0xFFFF
                            ? "\"" + className + "\""
                            : "atom " + hex(reinterpret_cast<std::uintptr_t>(classArgument))) +
                       ", style " + hex(style) + ", " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(width) + "x" + std::to_string(height) + ", parent " + parent.origin +
                       (creation.refuseAt ? ", the procedure refuses creation" : "") + ")";
    d.trace(call);
    // The record is a local, so it is popped as soon as the call returns. Creations nested inside
    // the call stack above it meanwhile.
    d.creations.push_back(&creation);
    d.clearLastError();
    HWND window = CreateWindowExA(static_cast<DWORD>(d.random.next()), classArgument, creation.caption, style,
                                  x, y, width, height, asWindow(parent.value), menu,
                                  reinterpret_cast<HINSTANCE>(d.anyParameter()), &creation);
    d.creations.pop_back();

    // Unknown classes must fail. A not-supported or invalid-handle code is accepted too, since the
    // same call may also be a child attempt.
    if (!knownClass) {
        d.expectRefused(call, window == nullptr,
                        {ERROR_CANNOT_FIND_WND_CLASS, ERROR_NOT_SUPPORTED, ERROR_INVALID_WINDOW_HANDLE});
        return;
    }
    if (child) {
        // Child windows are left out of the layer: refused as not supported
        // (the platform itself would say 1400 for a bad parent, 1406 for a
        // child without one).
        d.expectRefused(call, window == nullptr, {ERROR_NOT_SUPPORTED, ERROR_INVALID_WINDOW_HANDLE, 1406});
        return;
    }
    // Alive means the procedure saw a handle and the driver still tracks it.
    bool alive = creation.seen && d.windowOf(reinterpret_cast<std::uintptr_t>(creation.seen));
    // After a refusal, the handle the procedure saw must be gone both from the driver and for
    // IsWindow.
    if (creation.refuseAt) {
        d.expect(window == nullptr, call + ": created although the procedure refused");
        d.expect(!alive && !(creation.seen && IsWindow(creation.seen)), call + ": a refused window lives on");
        return;
    }
    if (!window) {
        // Only the window's own procedure may have ended it meanwhile.
        d.expect(creation.seen && !alive, call + ": failed, last error " + std::to_string(GetLastError()));
        return;
    }
    d.report.line("  created " + hex(reinterpret_cast<std::uintptr_t>(window)));
    // On success, the returned handle must equal the one WM_NCCREATE brought, and the window must
    // be alive both for the driver and for IsWindow.
    d.expect(window == creation.seen, call + ": returned another handle than WM_NCCREATE carried");
    d.expect(alive && IsWindow(window), call + ": returned a window that is not alive");
    if (WindowState* state = d.windowOf(reinterpret_cast<std::uintptr_t>(window))) {
        // WS_VISIBLE shows the window last; without it, the window is hidden
        // unless its own procedure showed it during creation.
        if (style & WS_VISIBLE)
            state->shown = true;
        // With width CW_USEDEFAULT the size is left to the system and the flag stays false.
        // Otherwise 40000x300 gives true and 800x600 gives false.
        state->tooLargeToDraw = width != CW_USEDEFAULT && (width > drawableLimit || height > drawableLimit);
        if (!creation.caption)
            state->caption.clear();
    }
}

// Only a tracked window not already being destroyed may be destroyed. After success the driver
// must have dropped it, which happens once WM_NCDESTROY arrived, and IsWindow must say it is gone.
void destroyWindow(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    std::string call = std::string("DestroyWindow(") + argument.origin + " " + hex(argument.value) + ")";
    d.trace(call);
    WindowState* state = d.windowOf(argument.value);
    bool destroyable = state && !state->destroying;
    d.clearLastError();
    BOOL destroyed = DestroyWindow(asWindow(argument.value));
    if (!destroyable) {
        d.expectRefused(call, !destroyed, {ERROR_INVALID_WINDOW_HANDLE});
        return;
    }
    d.expect(destroyed, call + ": failed on a live window");
    d.expect(!d.windowOf(argument.value), call + ": no WM_NCDESTROY");
    d.expect(!IsWindow(asWindow(argument.value)), call + ": the window is still alive");
}

void isWindow(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    d.trace(std::string("IsWindow(") + argument.origin + " " + hex(argument.value) + ")");
    // The driver's tracking is the reference: IsWindow must agree with it for every kind of
    // handle.
    bool alive = d.windowOf(argument.value) != nullptr;
    d.expect((IsWindow(asWindow(argument.value)) != FALSE) == alive,
             std::string("IsWindow(") + argument.origin + ") says " + (alive ? "dead" : "alive"));
}

void showWindow(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    // Nine calls in ten use a documented command from SW_HIDE to 11; the rest use any int.
    bool documentedCommand = d.random.percent(90);
    int command = documentedCommand ? static_cast<int>(d.random.between(SW_HIDE, 11))
                                    : static_cast<int>(d.random.next());
    std::string call = std::string("ShowWindow(") + argument.origin + " " + hex(argument.value) + ", " +
                       std::to_string(command) + ")";
    d.trace(call);
    WindowState* state = d.windowOf(argument.value);
    // The result is judged only when the previous visibility is known. ShowWindow returns nonzero
    // exactly when the window was visible before.
    bool known = state && state->shownKnown;
    bool wasShown = state && state->shown;
    long nestedBefore = d.nestedSteps;
    d.clearLastError();
    BOOL result = ShowWindow(asWindow(argument.value), command);
    if (!state) {
        d.expectRefused(call, !result, {ERROR_INVALID_WINDOW_HANDLE});
        return;
    }
    if (known)
        d.expect((result != FALSE) == wasShown, call + ": the result does not tell the previous visibility");
    // The window procedure may have ended the window meanwhile.
    // So may a call it made after the window became visible (inside the first
    // WM_SIZE): then the outcome is left open.
    if (WindowState* after = d.windowOf(argument.value)) {
        // Any command but SW_HIDE counts as shown. Visibility stays known only for a documented
        // command with no nested step in between. So after command 77 the next ShowWindow result
        // goes unchecked.
        after->shown = command != SW_HIDE;
        after->shownKnown = documentedCommand && d.nestedSteps == nestedBefore;
    }
}

void setForegroundWindow(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    std::string call =
        std::string("SetForegroundWindow(") + argument.origin + " " + hex(argument.value) + ")";
    d.trace(call);
    bool alive = d.windowOf(argument.value) != nullptr;
    d.clearLastError();
    BOOL result = SetForegroundWindow(asWindow(argument.value));
    // Only handles the driver does not track are judged; on a live window the result is left open.
    if (!alive)
        d.expectRefused(call, !result, {ERROR_INVALID_WINDOW_HANDLE});
}

void getClientRect(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    bool withRecord = d.random.percent(90);
    std::string call = std::string("GetClientRect(") + argument.origin + " " + hex(argument.value) +
                       (withRecord ? ", rect)" : ", NULL)");
    d.trace(call);
    bool alive = d.windowOf(argument.value) != nullptr;
    // The -7 values are markers: a refused call must leave left and bottom as they are.
    RECT rect{-7, -7, -7, -7};
    d.clearLastError();
    BOOL result = GetClientRect(asWindow(argument.value), withRecord ? &rect : nullptr);
    if (!alive) {
        d.expectRefused(call, !result, {ERROR_INVALID_WINDOW_HANDLE});
        d.expect(rect.left == -7 && rect.bottom == -7, call + ": wrote the record of a refused call");
    } else if (!withRecord) {
        // A live window with a NULL record must be refused as an invalid parameter.
        d.expectRefused(call, !result, {ERROR_INVALID_PARAMETER});
    } else {
        // A client rectangle starts at 0,0 and has no negative extent.
        d.expect(result && rect.left == 0 && rect.top == 0 && rect.right >= 0 && rect.bottom >= 0,
                 call + ": not a client rectangle");
    }
}

void adjustWindowRect(AbuseDriver& d) {
    bool withRecord = d.random.percent(90);
    DWORD style = static_cast<DWORD>(d.random.next());
    // The menu flag ranges from -1 to 2, so BOOL values other than 0 and 1 are passed too.
    BOOL menu = static_cast<BOOL>(d.random.between(-1, 2));
    std::string call =
        "AdjustWindowRect(" + std::string(withRecord ? "rect" : "NULL") + ", " + hex(style) + ")";
    d.trace(call);
    // Now and then coordinates at the ends of their range, where the frame
    // cannot be added without wrapping round.
    bool extreme = d.random.percent(10);
    auto coordinate = [&]() -> LONG {
        return extreme ? d.random.pick<LONG>({INT32_MIN, INT32_MIN + 3, INT32_MAX, INT32_MAX - 3, 0})
                       : static_cast<LONG>(d.random.between(-5000, 5000));
    };
    RECT before{coordinate(), coordinate(), coordinate(), coordinate()};
    RECT rect = before;
    d.clearLastError();
    BOOL result = AdjustWindowRect(withRecord ? &rect : nullptr, style, menu);
    if (!withRecord) {
        d.expectRefused(call, !result, {ERROR_INVALID_PARAMETER});
        return;
    }
    d.expect(result, call + ": failed");
    // Enclosure is checked only for ordinary coordinates. For example, {-10,-10,100,100} must come
    // back no smaller on any side. At the extremes, only success is required.
    if (!extreme)
        d.expect(rect.left <= before.left && rect.top <= before.top && rect.right >= before.right &&
                     rect.bottom >= before.bottom,
                 call + ": the frame does not enclose the client area");
}

void getDc(AbuseDriver& d) {
    HandleArgument argument = d.anyWindow();
    std::string call = std::string("GetDC(") + argument.origin + " " + hex(argument.value) + ")";
    d.trace(call);
    WindowState* state = d.windowOf(argument.value);
    // A tracked window must give back the device context recorded in its state each time.
    HDC expected = state ? state->deviceContext : nullptr;
    d.clearLastError();
    HDC deviceContext = GetDC(asWindow(argument.value));
    if (state)
        d.expect(deviceContext == expected, call + ": another device context than the window's own");
    else if (argument.value) // GetDC(NULL), the screen's context, is left out of the layer
        d.expectRefused(call, deviceContext == nullptr, {ERROR_INVALID_WINDOW_HANDLE});
}

void releaseDc(AbuseDriver& d) {
    HandleArgument window = d.anyWindow();
    HandleArgument deviceContext = d.anyDeviceContext();
    std::string call = std::string("ReleaseDC(") + window.origin + ", " + deviceContext.origin + ")";
    d.trace(call);
    WindowState* state = d.windowOf(window.value);
    // Owned means the DC passed is the one recorded for that window. ReleaseDC must return 1
    // exactly then. No last error is checked, so none is cleared.
    bool owned = state && reinterpret_cast<std::uintptr_t>(state->deviceContext) == deviceContext.value;
    int result = ReleaseDC(asWindow(window.value), reinterpret_cast<HDC>(deviceContext.value));
    d.expect((result == 1) == owned, call + ": returned " + std::to_string(result));
}

} // namespace

void addWindowSteps(std::vector<Step>& steps) {
    // Each of the ten steps is added with the name of the call it exercises and the number that
    // Step takes with it.
    steps.insert(steps.end(), {
                                  {"RegisterClassA", 2, registerClass},
                                  {"CreateWindowExA", 7, createWindow},
                                  {"DestroyWindow", 4, destroyWindow},
                                  {"IsWindow", 3, isWindow},
                                  {"ShowWindow", 6, showWindow},
                                  {"SetForegroundWindow", 2, setForegroundWindow},
                                  {"GetClientRect", 2, getClientRect},
                                  {"AdjustWindowRect", 1, adjustWindowRect},
                                  {"GetDC", 2, getDc},
                                  {"ReleaseDC", 1, releaseDc},
                              });
}

} // namespace robustness
