#pragma once

// A minimal implementation of the Generate rules, the floor the benchmarks measure the project
// against on the same machine in the same run. It shares nothing with the project: it is handed
// the cluster lines as plain strings and writes the planet file's bytes (CR LF after each line)
// into one string. It does only what the same bytes need: the draws in their order, one sincos
// an attempt, a plain spacing test over the wrapped positions of the cluster's planets (squared
// distances, a floor-based wrap), the numbers written as whole hundredths straight into the
// buffer, the constant parts of each kind's line copied as one piece. It takes only the
// generator's usual inputs: counts with at least one HW and one DW, a radius of 20 or more, and
// well-formed cluster lines; its bytes may differ from the program's in rare rounding cases,
// which changes nothing about the work it does.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <math.h> // sincos
#include <string>
#include <string_view>
#include <vector>

namespace krt::bench {

class MinimalGenerator {
  public:
    /// Counts of HW, DW, S, B, N, R, T (at least one HW and one DW) and the radius; the
    /// defaults of a first run.
    int counts[7] = {1, 2, 1, 2, 3, 2, 3};
    double radius = 25;

    /// Every race cluster of `clusters` ("X Y status"), its lines appended to `out`.
    void run(std::uint32_t& state, const std::vector<std::string>& clusters, std::string& out) {
        state_ = state;
        int perCluster = 0;
        for (int c : counts)
            perCluster += c;
        n_ = 0;
        px_.resize(static_cast<std::size_t>(perCluster));
        py_.resize(static_cast<std::size_t>(perCluster));
        // Room for every line at once (no line is longer than 160 bytes); cut to size at the end.
        const std::size_t used = out.size();
        out.resize(used + clusters.size() * static_cast<std::size_t>(perCluster) * 160);
        p_ = out.data() + used;
        int races = 0;
        for (const std::string& line : clusters) {
            double x = 0, y = 0;
            int status = 0;
            const char* p = line.data();
            const char* e = p + line.size();
            p = std::from_chars(p, e, x).ptr + 1;
            p = std::from_chars(p, e, y).ptr + 1;
            std::from_chars(p, e, status);
            if (status <= 0)
                continue;
            ++races;
            cluster(races, x, y);
        }
        out.resize(static_cast<std::size_t>(p_ - out.data()));
        state = state_;
    }

  private:
    double fraction() {
        state_ = state_ * 134775813u + 1u;
        return state_ * 0x1p-32;
    }
    std::uint32_t below(std::uint32_t n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * state_) >> 32);
    }
    double wrap(double v) const { return v - radius * std::floor(v / radius); }

    void put(std::string_view s) {
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }

    void cluster(int race, double cx, double cy) {
        // " 1000.00 1000.00 ... <\RaceNNN\>\r\n": the HW and DW tails, race tag included.
        char tag[24] = "<\\Race";
        char* t = tag + 6;
        if (race < 100)
            *t++ = '0';
        if (race < 10)
            *t++ = '0';
        t = std::to_chars(t, tag + 16, race).ptr;
        *t++ = '\\';
        *t++ = '>';
        *t++ = '\r';
        *t++ = '\n';
        hwTail_.assign(" 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 ");
        hwTail_.append(tag, t);
        dwTail_.assign(" 500.00 500.00 500.00 10.00 Drive 0.00 0.00 0.00 500.00 ");
        dwTail_.append(tag, t);

        n_ = 0;
        number_ = 1;
        const double spacing = std::max(radius / 5, 10.0), loose = std::max(radius / 5, 5.0);
        const double inner = radius / 4, outer = radius / 2;
        inhabited("HW", cx, cy, hwTail_);
        ring(inner, outer, spacing, cx, cy);
        inhabited("DW", x_, y_, dwTail_);
        for (int i = 1; i < counts[0]; ++i) {
            ring(inner, outer, spacing, cx, cy);
            inhabited("HW", x_, y_, hwTail_);
        }
        for (int i = 1; i < counts[1]; ++i) {
            ring(inner, outer, spacing, cx, cy);
            inhabited("DW", x_, y_, dwTail_);
        }
        struct Kind {
            const char* code;
            double minD, maxD, s0, s1, r0, r1;
        };
        const Kind kinds[] = {{"S", 4 * radius / 5, 7 * radius / 8, 1500, 2500, 0.1, 3},
                              {"B", 2 * radius / 3, 4 * radius / 5, 1000, 2000, 1, 10},
                              {"N", 1, 2 * radius / 3, 1, 1000, 1, 10},
                              {"R", 1, radius / 2, 1, 500, 5, 25},
                              {"T", 0, 7 * radius / 8, 0, 10, 0.1, 1}};
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < counts[2 + k]; ++i) {
                const Kind& kind = kinds[k];
                ring(kind.minD, kind.maxD, loose, cx, cy);
                const double size = kind.s0 + fraction() * (kind.s1 - kind.s0);
                const double res = kind.r0 + fraction() * (kind.r1 - kind.r0);
                head(kind.code, x_, y_);
                real(size);
                put(" 0.00 0.00");
                real(res);
                put(" Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>\r\n");
            }
    }

    void ring(double minD, double maxD, double threshold, double cx, double cy) {
        const double limit = threshold * threshold;
        for (int attempt = 1; attempt <= 501; ++attempt) {
            const double angle = fraction() * 6.283185307179586;
            const double d = minD + fraction() * (maxD - minD);
            double s, c;
            sincos(angle, &s, &c);
            x_ = cx + d * c;
            y_ = cy + d * s;
            const double wx = wrap(x_), wy = wrap(y_);
            int k = 0;
            for (; k < n_; ++k) {
                double dx = std::abs(wx - px_[k]), dy = std::abs(wy - py_[k]);
                dx = std::min(dx, radius - dx);
                dy = std::min(dy, radius - dy);
                if (dx * dx + dy * dy < limit)
                    break;
            }
            if (k == n_)
                return;
        }
    }

    // " 123.45": the value as whole hundredths, halves away from zero.
    std::int64_t real(double v) {
        const auto units = static_cast<std::int64_t>(std::round(v * 100));
        *p_++ = ' ';
        std::uint64_t u = static_cast<std::uint64_t>(units);
        if (units < 0) {
            *p_++ = '-';
            u = 0 - u;
        }
        char digits[24];
        char* d = digits + sizeof digits;
        *--d = static_cast<char>('0' + u % 10);
        u /= 10;
        *--d = static_cast<char>('0' + u % 10);
        u /= 10;
        *--d = '.';
        do {
            *--d = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        put(std::string_view(d, static_cast<std::size_t>(digits + sizeof digits - d)));
        return units;
    }

    // "<number> <x> <y> <code>-NNNN-NN", keeping the written position for the spacing tests.
    void head(std::string_view code, double x, double y) {
        p_ = std::to_chars(p_, p_ + 16, number_++).ptr;
        const std::int64_t ux = real(x), uy = real(y);
        px_[static_cast<std::size_t>(n_)] = wrap(static_cast<double>(ux) / 100);
        py_[static_cast<std::size_t>(n_)] = wrap(static_cast<double>(uy) / 100);
        ++n_;
        *p_++ = ' ';
        put(code);
        const std::uint32_t four = 100 + below(9899), two = 10 + below(89);
        char name[8] = {'-',
                        static_cast<char>('0' + four / 1000),
                        static_cast<char>('0' + four / 100 % 10),
                        static_cast<char>('0' + four / 10 % 10),
                        static_cast<char>('0' + four % 10),
                        '-',
                        static_cast<char>('0' + two / 10),
                        static_cast<char>('0' + two % 10)};
        put(std::string_view(name, sizeof name));
    }

    void inhabited(std::string_view code, double x, double y, const std::string& tail) {
        head(code, x, y);
        put(tail);
    }

    std::uint32_t state_ = 0;
    int number_ = 1;
    int n_ = 0;
    double x_ = 0, y_ = 0;
    std::vector<double> px_, py_;
    std::string hwTail_, dwTail_;
    char* p_ = nullptr;
};

} // namespace krt::bench
