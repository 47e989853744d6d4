#pragma once

// An ordered list of text lines: the one store of the map's clusters and planets and of the
// generator's and report's working areas.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

class LineList {
  public:
    LineList() = default;
    LineList(std::initializer_list<std::string> lines) : lines_(lines) {}
    explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    /// Line i (0-based); i must be in [0, count()).
    const std::string& get(int i) const { return lines_[static_cast<std::size_t>(i)]; }
    void put(int i, std::string line) { lines_[static_cast<std::size_t>(i)] = std::move(line); }
    void add(std::string line) { lines_.push_back(std::move(line)); }
    /// Deletes line i (0-based); i must be in [0, count()).
    void remove(int i) { lines_.erase(lines_.begin() + i); }
    void clear() { lines_.clear(); }
    /// Replaces all lines by those of `other`.
    void assign(const LineList& other) { lines_ = other.lines_; }
    /// Appends all lines of `other` in their order.
    void append(const LineList& other) {
        lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
    }
    void reserve(std::size_t n) { lines_.reserve(n); }

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string>& lines() { return lines_; }

    friend bool operator==(const LineList&, const LineList&) = default;

  private:
    std::vector<std::string> lines_;
};

/// Splits file bytes into lines: a line ends at CR, LF or CR LF; empty lines are kept, a last
/// line without a line end is kept, every other byte (8-bit and NUL included) stays as it is.
LineList LinesFromBytes(std::string_view bytes);

/// The bytes of a list file: every line followed by CR LF, the last one included.
std::string LinesToBytes(const LineList& list);

} // namespace krt
