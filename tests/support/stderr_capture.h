// What the process writes to its stderr descriptor while a capture lives:
// the descriptor goes to a file of its own and comes back on text().
// Unlike a stream-level capture it also catches what libraries write with
// write(2), and it works inside a forked child.
#pragma once

#include <string>

class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture (once) and returns what was written.
    std::string text();

  private:
    int saved_ = -1;
    int file_ = -1;
    std::string text_;
};
