// What message_recorder printed, made comparable between two implementations
// of the platform: the records read from its output, the records of what the
// project's layer deliberately leaves out taken away (one table, each entry
// with its reason), parameters that are addresses masked, and the
// differences between two sequences listed as a diff.
#pragma once

#include <string>
#include <vector>

namespace windows_tests {

// One line of message_recorder's output without its "record " prefix: a kind
// (sent, posted, thread, foreign, begin, end, quit, ...) and what follows.
struct Record {
    std::string kind;
    unsigned message = 0; // for sent, posted, thread and foreign records
    std::string text;     // the line as printed, after the prefix
};

std::vector<Record> parseRecords(const std::string& output);

// A group of messages that one implementation sends and the other does not,
// because the layer leaves them out on purpose.
struct Omission {
    const char* what;
    std::vector<std::string> messages; // by name
    const char* reason;
};

extern const std::vector<Omission> omissions;

// The records that no omission covers, as comparable lines: message names
// spelt out, address parameters masked. `taken` counts, per omission, the
// records it took away.
std::vector<std::string> comparableLines(const std::vector<Record>& records,
                                         std::vector<int>* taken = nullptr);

// An edit script from `from` to `to`: "  " kept, "- " only in from, "+ " only in to.
std::vector<std::string> diff(const std::vector<std::string>& from, const std::vector<std::string>& to);

} // namespace windows_tests
