#pragma once

// An ordered list of text lines: the one store of the map's clusters and planets and of the
// generator's and report's working areas.
//
// The lines' bytes are kept in one buffer with a (start, length) entry per line, not as one
// string per line: a list of 140 000 planet lines is then two allocations instead of 140 000,
// it costs 16 bytes a line beyond its text, and what it frees goes back to the system as a whole
// instead of leaving the heap riddled with small holes. A line's view from get() stays good only
// until the list next changes.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

class LineList {
  public:
    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    explicit LineList(const std::vector<std::string>& lines);

    int count() const { return static_cast<int>(spans_.size()); }
    bool empty() const { return spans_.empty(); }
    /// Line i (0-based); i must be in [0, count()).
    std::string_view get(int i) const { return at(static_cast<std::size_t>(i)); }
    void put(int i, std::string_view line);
    void add(std::string_view line) {
        const std::size_t from = bytes_.size();
        bytes_.append(line);
        spans_.push_back({from, line.size()});
    }
    /// Adds a line that `write(std::string& bytes)` appends to the end of `bytes` (and nothing
    /// else), so that a line made of parts needs no string of its own.
    template <class Write> void addWritten(Write&& write) {
        const std::size_t from = bytes_.size();
        write(bytes_);
        spans_.push_back({from, bytes_.size() - from});
    }
    /// Puts a line before line i (0-based), or at the end for i == count().
    void insert(int i, std::string_view line) {
        const std::size_t from = bytes_.size();
        bytes_.append(line);
        spans_.insert(spans_.begin() + i, Span{from, line.size()});
    }
    /// addWritten for a `write` that tells whether it made a line: when it returns false, what it
    /// appended is taken back and no line is added.
    template <class Write> bool addWrittenIf(Write&& write) {
        const std::size_t from = bytes_.size();
        if (!write(bytes_)) {
            bytes_.resize(from);
            return false;
        }
        spans_.push_back({from, bytes_.size() - from});
        return true;
    }
    /// Deletes line i (0-based); i must be in [0, count()).
    void remove(int i);
    void clear() {
        bytes_.clear();
        spans_.clear();
        unused_ = 0;
    }
    /// Replaces all lines by those of `other`.
    void assign(const LineList& other) { *this = other; }
    /// Appends all lines of `other` in their order.
    void append(const LineList& other);
    /// Replaces the `count` lines at `at` by the lines of `incoming`, in their order;
    /// [at, at + count) must lie in [0, count()].
    void replace(int at, int count, const LineList& incoming);
    /// Room for `lines` lines of `bytes` bytes in all.
    void reserve(std::size_t lines, std::size_t bytes = 0) {
        spans_.reserve(lines);
        bytes_.reserve(bytes);
    }
    /// Puts the lines in a new order: line k becomes the line that was at order[k]. `order`
    /// holds every index in [0, count()) once.
    template <class Index> void reorder(const std::vector<Index>& order) {
        std::vector<Span> spans;
        spans.reserve(order.size());
        for (Index k : order)
            spans.push_back(spans_[static_cast<std::size_t>(k)]);
        spans_.swap(spans);
    }
    /// Bytes of the lines themselves, without line ends.
    std::size_t textBytes() const { return bytes_.size() - unused_; }
    /// Bytes this holds.
    std::size_t heldBytes() const { return bytes_.capacity() + spans_.capacity() * sizeof(Span); }
    /// A copy of the lines as strings of their own.
    std::vector<std::string> toStrings() const;

    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return list_->at(i_); }
        std::string_view operator[](difference_type n) const {
            return list_->at(i_ + static_cast<std::size_t>(n));
        }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --i_;
            return was;
        }
        const_iterator& operator+=(difference_type n) {
            i_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            i_ -= static_cast<std::size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.i_ == b.i_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.i_ <=> b.i_;
        }

      private:
        friend class LineList;
        const_iterator(const LineList* list, std::size_t i) : list_(list), i_(i) {}
        const LineList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, spans_.size()}; }

    friend bool operator==(const LineList& a, const LineList& b);

  private:
    struct Span {
        std::size_t from, size;
    };
    std::string_view at(std::size_t i) const {
        const Span s = spans_[i];
        return std::string_view(bytes_.data() + s.from, s.size);
    }
    /// Packs the lines together again once most of the buffer is bytes no line points to.
    void compactIfSparse();

    std::string bytes_;
    std::vector<Span> spans_;
    std::size_t unused_ = 0; // bytes of bytes_ that no line points to
};

/// Splits file bytes into lines: a line ends at CR, LF or CR LF; empty lines are kept, a last
/// line without a line end is kept, every other byte (8-bit and NUL included) stays as it is.
LineList LinesFromBytes(std::string_view bytes);

/// The bytes of a list file: every line followed by CR LF, the last one included.
std::string LinesToBytes(const LineList& list);

} // namespace krt
