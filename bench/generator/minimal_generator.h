#pragma once

// A minimal implementation of the Generate rules for the benchmarks to measure the project
// against on the same machine in the same run: the same draws in the same order, the same
// sine and cosine calls, the same distance checks (a plain floor-based wrap), the cluster
// lines read with from_chars and every planet line written with to_chars straight into one
// buffer. It is not the program: its bytes may differ from the program's in rare rounding
// cases, which changes nothing about the work it does.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krt::bench {

class MinimalGenerator {
  public:
    /// Counts of HW, DW, S, B, N, R, T (at least one HW) and the radius; the defaults of a
    /// first run.
    int counts[7] = {1, 2, 1, 2, 3, 2, 3};
    double radius = 25;

    /// Every race cluster of `clusters` ("X Y status"), its lines appended to `out`.
    void run(std::uint32_t& state, const std::vector<std::string>& clusters, std::string& out) {
        state_ = state;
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
            cluster(races, x, y, out);
        }
        state = state_;
    }

  private:
    double fraction() {
        state_ = state_ * 134775813u + 1u;
        return state_ * 0x1p-32;
    }
    int below(std::uint32_t n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<int>((static_cast<std::uint64_t>(n) * state_) >> 32);
    }
    double wrap(double v) const { return v - radius * std::floor(v / radius); }

    void cluster(int race, double cx, double cy, std::string& out) {
        char tag[32] = "<\\Race";
        char* t = tag + 6;
        if (race < 100)
            *t++ = '0';
        if (race < 10)
            *t++ = '0';
        t = std::to_chars(t, tag + 24, race).ptr;
        *t++ = '\\';
        *t++ = '>';
        const std::string_view raceTag(tag, static_cast<std::size_t>(t - tag));
        n_ = 0;
        number_ = 1;
        const double spacing = std::max(radius / 5, 10.0), loose = std::max(radius / 5, 5.0);
        planet(out, "HW", cx, cy, 1000, 1000, 1000, 10, raceTag);
        ring(radius / 4, radius / 2, spacing, cx, cy);
        planet(out, "DW", x_, y_, 500, 500, 500, 10, raceTag);
        for (int i = 1; i < counts[0]; ++i) {
            ring(radius / 4, radius / 2, spacing, cx, cy);
            planet(out, "HW", x_, y_, 1000, 1000, 1000, 10, raceTag);
        }
        for (int i = 1; i < counts[1]; ++i) {
            ring(radius / 4, radius / 2, spacing, cx, cy);
            planet(out, "DW", x_, y_, 500, 500, 500, 10, raceTag);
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
                planet(out, kind.code, x_, y_, size, 0, 0, res, "<\\Uninhabited\\>");
            }
    }

    void ring(double minD, double maxD, double threshold, double cx, double cy) {
        for (int attempt = 1; attempt <= 501; ++attempt) {
            const double angle = fraction() * 6.283185307179586;
            const double d = minD + fraction() * (maxD - minD);
            x_ = cx + d * std::cos(angle);
            y_ = cy + d * std::sin(angle);
            const double wx = wrap(x_), wy = wrap(y_);
            bool clear = true;
            for (int k = 0; k < n_ && clear; ++k) {
                double dx = std::abs(wx - px_[k]), dy = std::abs(wy - py_[k]);
                dx = std::min(dx, radius - dx);
                dy = std::min(dy, radius - dy);
                clear = std::sqrt(dx * dx + dy * dy) >= threshold;
            }
            if (clear)
                return;
        }
    }

    void real(char*& p, double v) {
        *p++ = ' ';
        p = std::to_chars(p, p + 32, v, std::chars_format::fixed, 2).ptr;
    }

    void planet(std::string& out, std::string_view code, double x, double y, double size,
                double population, double industry, double resources, std::string_view tag) {
        char line[256];
        char* p = std::to_chars(line, line + 16, number_++).ptr;
        real(p, x);
        real(p, y);
        *p++ = ' ';
        for (char c : code)
            *p++ = c;
        const int four = 100 + below(9899), two = 10 + below(89);
        *p++ = '-';
        for (int div : {1000, 100, 10, 1})
            *p++ = static_cast<char>('0' + four / div % 10);
        *p++ = '-';
        *p++ = static_cast<char>('0' + two / 10);
        *p++ = static_cast<char>('0' + two % 10);
        real(p, size);
        real(p, population);
        real(p, industry);
        real(p, resources);
        for (char c : std::string_view(" Drive 0.00 0.00 0.00"))
            *p++ = c;
        real(p, 0.25 * population + 0.75 * industry);
        *p++ = ' ';
        for (char c : tag)
            *p++ = c;
        *p++ = '\r';
        *p++ = '\n';
        out.append(line, static_cast<std::size_t>(p - line));
        // The written position, wrapped, as the next spots are checked against it.
        const double rx = std::round(x * 100) / 100, ry = std::round(y * 100) / 100;
        px_[n_] = wrap(rx);
        py_[n_] = wrap(ry);
        n_ += n_ < 63;
    }

    std::uint32_t state_ = 0;
    int number_ = 1;
    int n_ = 0;
    double x_ = 0, y_ = 0;
    double px_[64], py_[64];
};

} // namespace krt::bench
