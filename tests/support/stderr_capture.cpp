#include "stderr_capture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    char path[] = "/tmp/stderr-capture-XXXXXX";
    file_ = mkstemp(path);
    if (file_ < 0)
        return;
    unlink(path);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    text();
}

std::string StderrCapture::text() {
    if (saved_ < 0)
        return text_;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    char buffer[4096];
    for (off_t offset = 0;;) {
        ssize_t got = pread(file_, buffer, sizeof buffer, offset);
        if (got <= 0)
            break;
        text_.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    close(file_);
    file_ = -1;
    return text_;
}
