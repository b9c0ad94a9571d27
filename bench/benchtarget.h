#pragma once

// One line per target of the benchmarks, in one form that bench/run gathers into its summary:
//   TARGET  <what>  <measured>  target <relation> <target>  met|MISSED
// Ratios are against references measured in the same run.

#include <QString>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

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

// How busy the machine was between construction and print(): the share of all cores' time
// used by this benchmark (itself and the children it waited for) and by everything else.
// Ratios against references hold only as far as the two got the same share of the cores.
class Conditions {
public:
    Conditions() { read(m_busy, m_total, m_own); }
    void print() const {
        double ours = 0, others = 0;
        if (!shares(ours, others))
            return;
        std::printf("machine during this benchmark: %.0f %% of the cores' time used by it, %.0f %% "
                    "by other work\n",
                    100.0 * ours, 100.0 * others);
    }
    // The shares of the cores' time since construction (0..1); false when none has passed.
    bool shares(double& ours, double& others) const {
        double busy = 0, total = 0, own = 0;
        read(busy, total, own);
        const double ticks = double(sysconf(_SC_CLK_TCK));
        const double all = (total - m_total) / ticks; // core-seconds
        if (all <= 0)
            return false;
        ours = (own - m_own) / all;
        others = std::max(0.0, (busy - m_busy) / ticks - (own - m_own)) / all;
        return true;
    }

private:
    static void read(double& busy, double& total, double& own) {
        busy = total = own = 0;
        if (FILE* f = std::fopen("/proc/stat", "r")) {
            unsigned long long v[8] = {};
            if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                            &v[3], &v[4], &v[5], &v[6], &v[7]) == 8) {
                for (unsigned long long x : v)
                    total += double(x);
                busy = total - double(v[3]) - double(v[4]); // less idle and I/O wait
            }
            std::fclose(f);
        }
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage u{};
            getrusage(who, &u);
            own += double(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6 +
                   double(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6;
        }
    }
    double m_busy = 0, m_total = 0, m_own = 0;
};

} // namespace BenchTarget
