#pragma once
// Drive-not-ready and similar questions come back as errors, never as system boxes, for the
// length of a scope. Included by src/system only (it needs windows.h before it).

namespace vel {

struct QuietErrorMode {
    QuietErrorMode() : previous(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietErrorMode() { SetErrorMode(previous); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;
    UINT previous;
};

}  // namespace vel
