#pragma once

// One line per target of the benchmarks, in one form that bench/run gathers into its summary:
//   TARGET  <what>  <measured>  target <relation> <target>  met|MISSED
// Ratios are against references measured in the same run.

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace BenchTarget {

// measured <= target (`unit` after both numbers, e.g. "x", " s", " MB").
inline void atMost(const char* what, double measured, double target, const char* unit = "x",
                   int decimals = 2) {
    std::printf("TARGET  %-52s %9.*f%s  target <= %.*f%s  %s\n", what, decimals, measured, unit,
                decimals, target, unit, measured <= target ? "met" : "MISSED");
    std::fflush(stdout);
}

// A target that could not be measured in this run, with the reason.
inline void notMeasured(const char* what, const char* reason) {
    std::printf("TARGET  %-52s not measured: %s\n", what, reason);
    std::fflush(stdout);
}

// A target that is a choice rather than a number.
inline void choice(const char* what, const QString& measured, const QString& target) {
    std::printf("TARGET  %-52s %s  target %s  %s\n", what, qPrintable(measured), qPrintable(target),
                measured == target ? "met" : "MISSED");
    std::fflush(stdout);
}

// The load of the machine, for the conditions of a run.
inline void printLoad(const char* when) {
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        double a = 0, b = 0, c = 0;
        if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3)
            std::printf("load average %s: %.2f %.2f %.2f\n", when, a, b, c);
        std::fclose(f);
    }
}

} // namespace BenchTarget
