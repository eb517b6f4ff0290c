/*
 * Turns message_recorder's stderr into Records, takes away the records that an entry of the
 * omissions table covers, and rewrites the rest as lines in which message numbers become names and
 * address parameters are masked. diff then lists how two such sequences of lines differ.
 * parseRecords must run first: comparableLines relies on the kind and message it fills in.
 * Matching against the table goes by the names in messageNames, so a message missing from that map
 * can never be omitted.
 */
#include "recorded_sequence.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace windows_tests {
namespace {

// Names for the numbers the recorder prints; omissions list messages by these names, and
// comparable lines show them in place of the numbers.
const std::map<unsigned, const char*> messageNames = {
    {0x0001, "WM_CREATE"},
    {0x0002, "WM_DESTROY"},
    {0x0003, "WM_MOVE"},
    {0x0005, "WM_SIZE"},
    {0x0006, "WM_ACTIVATE"},
    {0x0007, "WM_SETFOCUS"},
    {0x0008, "WM_KILLFOCUS"},
    {0x000F, "WM_PAINT"},
    {0x0010, "WM_CLOSE"},
    {0x0014, "WM_ERASEBKGND"},
    {0x0018, "WM_SHOWWINDOW"},
    {0x001C, "WM_ACTIVATEAPP"},
    {0x001F, "WM_CANCELMODE"},
    {0x0020, "WM_SETCURSOR"},
    {0x0021, "WM_MOUSEACTIVATE"},
    {0x0024, "WM_GETMINMAXINFO"},
    {0x0046, "WM_WINDOWPOSCHANGING"},
    {0x0047, "WM_WINDOWPOSCHANGED"},
    {0x007F, "WM_GETICON"},
    {0x0081, "WM_NCCREATE"},
    {0x0082, "WM_NCDESTROY"},
    {0x0083, "WM_NCCALCSIZE"},
    {0x0084, "WM_NCHITTEST"},
    {0x0085, "WM_NCPAINT"},
    {0x0086, "WM_NCACTIVATE"},
    {0x00A0, "WM_NCMOUSEMOVE"},
    {0x0100, "WM_KEYDOWN"},
    {0x0101, "WM_KEYUP"},
    {0x0102, "WM_CHAR"},
    {0x0104, "WM_SYSKEYDOWN"},
    {0x0105, "WM_SYSKEYUP"},
    {0x0112, "WM_SYSCOMMAND"},
    {0x0200, "WM_MOUSEMOVE"},
    {0x0281, "WM_IME_SETCONTEXT"},
    {0x0282, "WM_IME_NOTIFY"},
    {0x0285, "WM_IME_SELECT"},
    {0x030F, "WM_QUERYNEWPALETTE"},
    {0x0311, "WM_PALETTECHANGED"},
    {0x0400, "WM_USER"},
    {0x0401, "WM_USER+1"},
    {0x0402, "WM_USER+2"},
    {0x0403, "WM_USER+3"},
    {0x0404, "WM_USER+4"},
};

// Messages whose lParam is the address of a record, which differs from run
// to run: only the message and wParam are compared.
const unsigned addressParameters[] = {0x0081 /* WM_NCCREATE */, 0x0001 /* WM_CREATE */};

// The kinds whose record carries a message number right after the kind; begin, end, quit and
// failed lines do not.
bool carriesMessage(const std::string& kind) {
    return kind == "sent" || kind == "posted" || kind == "thread" || kind == "foreign";
}

// An unknown number comes back as, for instance, "message 0x2a" for 0x2A (hex in lower case), a
// name that no omission lists.
std::string nameOf(unsigned message) {
    auto known = messageNames.find(message);
    if (known != messageNames.end())
        return known->second;
    std::ostringstream out;
    out << "message 0x" << std::hex << message;
    return out.str();
}

// A record is covered only when it carries a message and that message's name is listed in the
// omission, so begin, end and quit lines are never taken away.
bool covers(const Omission& omission, const Record& record) {
    return carriesMessage(record.kind) && std::find(omission.messages.begin(), omission.messages.end(),
                                                    nameOf(record.message)) != omission.messages.end();
}

// "sent 0005 0 1e00280" as "sent WM_SIZE 0 1e00280 (640x480)".
std::string comparableLine(const Record& record) {
    // Records without a message, such as begin and end lines, are compared exactly as printed.
    if (!carriesMessage(record.kind))
        return record.text;
    std::istringstream in(record.text);
    std::string kind, number;
    unsigned long wParam = 0, lParam = 0;
    in >> kind >> number >> std::hex >> wParam >> lParam;
    std::ostringstream out;
    out << kind << " " << nameOf(record.message);
    // A foreign line is printed without parameters, so only its kind and name are kept.
    if (kind == "foreign")
        return out.str();
    out << " " << std::hex << wParam;
    if (std::find(std::begin(addressParameters), std::end(addressParameters), record.message) !=
        std::end(addressParameters))
        out << " (address)";
    else
        out << " " << lParam;
    // For lParam 0x1e00280 the low 16 bits 0x280 give 640 and the high bits 0x1e0 give 480;
    // std::dec switches back from hex for these sizes.
    if (record.message == 0x0005)
        out << std::dec << " (" << (lParam & 0xFFFF) << "x" << (lParam >> 16) << ")";
    return out.str();
}

} // namespace

// What the project's layer leaves out on purpose, as its files' opening
// blocks say; Wine, like the platform, sends these.
const std::vector<Omission> omissions = {
    {"painting",
     {"WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND", "WM_QUERYNEWPALETTE", "WM_PALETTECHANGED"},
     "messages.cpp leaves painting messages out: the programs redraw continuously"},
    {"mouse input",
     {"WM_NCHITTEST", "WM_SETCURSOR", "WM_MOUSEACTIVATE", "WM_MOUSEMOVE", "WM_NCMOUSEMOVE"},
     "messages.cpp leaves mouse input out; windows.cpp leaves cursors out"},
    {"focus and activation",
     {"WM_ACTIVATE", "WM_SETFOCUS", "WM_KILLFOCUS", "WM_NCACTIVATE", "WM_ACTIVATEAPP", "WM_CANCELMODE"},
     "messages.cpp leaves focus messages out: the programs never ask which window is active"},
    {"input methods",
     {"WM_IME_SETCONTEXT", "WM_IME_NOTIFY", "WM_IME_SELECT"},
     "keyboard.cpp leaves input methods out"},
    {"icons", {"WM_GETICON"}, "windows.cpp leaves icons out: icon handles only name the stock objects"},
    {"frame and position",
     {"WM_GETMINMAXINFO", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_MOVE"},
     "windows.cpp makes the window its client area and leaves the frame and the position to the window "
     "manager: no frame calculation, size limits or position messages; a size change arrives as WM_SIZE "
     "alone"},
    {"the close request's system command",
     {"WM_SYSCOMMAND"},
     "messages.cpp turns the window manager's close request into WM_CLOSE at once; Wine posts "
     "WM_SYSCOMMAND SC_CLOSE, whose default processing sends the same WM_CLOSE"},
};

std::vector<Record> parseRecords(const std::string& output) {
    const std::string prefix = "record ";
    std::vector<Record> records;
    std::istringstream lines(output);
    std::string line;
    // getline splits on "\n" only, which is why a trailing "\r" can remain and is stripped first.
    while (std::getline(lines, line)) {
        // A Windows C runtime ends its text lines with "\r\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines without the prefix, such as other output on stderr, are skipped; compare also
        // reports a mismatch for a line shorter than the prefix.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        Record record;
        record.text = line.substr(prefix.size());
        std::istringstream in(record.text);
        in >> record.kind;
        // Only message-carrying kinds have a hex number to read; every other record keeps message
        // 0.
        if (carriesMessage(record.kind))
            in >> std::hex >> record.message;
        records.push_back(record);
    }
    return records;
}

// Each record goes to the first omission in table order that covers it, so a name listed in two
// entries is counted only for the earlier one. `taken` is reset to one zeroed counter per
// omission, in table order, which the caller indexes alongside omissions.
std::vector<std::string> comparableLines(const std::vector<Record>& records, std::vector<int>* taken) {
    if (taken)
        taken->assign(omissions.size(), 0);
    std::vector<std::string> lines;
    for (const Record& record : records) {
        auto omission = std::find_if(omissions.begin(), omissions.end(),
                                     [&](const Omission& o) { return covers(o, record); });
        if (omission == omissions.end())
            lines.push_back(comparableLine(record));
        else if (taken)
            ++(*taken)[omission - omissions.begin()];
    }
    return lines;
}

std::vector<std::string> diff(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    // Longest common subsequence, from the ends, then one walk from the front.
    std::vector<std::vector<int>> common(from.size() + 1, std::vector<int>(to.size() + 1, 0));
    // common[i][j] is the length of the longest common subsequence of from[i..] and to[j..]; the
    // extra last row and column stay zero for the empty tails.
    for (std::size_t i = from.size(); i-- > 0;)
        for (std::size_t j = to.size(); j-- > 0;)
            common[i][j] =
                from[i] == to[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::string> script;
    std::size_t i = 0, j = 0;
    // Equal heads are kept. Otherwise a line of `to` is inserted when skipping it keeps a common
    // subsequence at least as long, so on a tie insertions come first: from {a, b} and to {a, c}
    // give "  a", "+ c", "- b".
    while (i < from.size() || j < to.size()) {
        if (i < from.size() && j < to.size() && from[i] == to[j]) {
            script.push_back("  " + from[i++]);
            ++j;
        } else if (j < to.size() && (i == from.size() || common[i][j + 1] >= common[i + 1][j])) {
            script.push_back("+ " + to[j++]);
        } else {
            script.push_back("- " + from[i++]);
        }
    }
    return script;
}

} // namespace windows_tests
