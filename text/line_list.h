#pragma once

// An ordered list of text lines: the one store of the map's clusters and planets and of the
// generator's and report's working areas.
//
// The lines' bytes are kept in one buffer with a (start, length) entry per line, not as one
// string per line: a list of 140 000 planet lines is then two allocations instead of 140 000,
// it costs 16 bytes a line beyond its text, and what it frees goes back to the system as a whole
// instead of leaving the heap riddled with small holes. A line's view from get() stays good only
// until the list next changes.
//
// A copy shares the lines with its original until one of them changes (copy on write), so a
// background check or an undo step keeps the lists of a moment for nothing. The entries and the
// buffer are shared apart: a change of the order or a removal copies only the entries of the
// lines and keeps sharing their bytes, and a list of views (OverBufferOf, addView) points into
// another list's bytes instead of copying them; only a change of bytes (a line added or
// rewritten) copies the bytes of a buffer another list shares. Copies may be read and dropped on
// other threads; each list object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

class LineList {
  public:
    LineList() = default;
    LineList(std::initializer_list<std::string_view> lines);
    explicit LineList(const std::vector<std::string>& lines);

    int count() const { return data_ ? static_cast<int>(data_->spans.size()) : 0; }
    bool empty() const { return count() == 0; }
    /// Line i (0-based); i must be in [0, count()).
    std::string_view get(int i) const { return at(static_cast<std::size_t>(i)); }
    void put(int i, std::string_view line);
    void add(std::string_view line) {
        const auto kept = ownKeeping();
        Data& d = *data_;
        std::string& bytes = *d.bytes;
        const std::size_t from = bytes.size();
        bytes.append(line); // copes with a view of this very buffer
        d.spans.push_back({from, line.size()});
        d.used += line.size();
    }
    /// Adds a line that `write(std::string& bytes)` appends to the end of `bytes` (and nothing
    /// else), so that a line made of parts needs no string of its own.
    template <class Write> void addWritten(Write&& write) {
        const auto kept = ownKeeping();
        Data& d = *data_;
        std::string& bytes = *d.bytes;
        const std::size_t from = bytes.size();
        write(bytes);
        d.spans.push_back({from, bytes.size() - from});
        d.used += bytes.size() - from;
    }
    /// addWritten for a `write` that tells whether it made a line: when it returns false, what it
    /// appended is taken back and no line is added.
    template <class Write> bool addWrittenIf(Write&& write) {
        const auto kept = ownKeeping();
        Data& d = *data_;
        std::string& bytes = *d.bytes;
        const std::size_t from = bytes.size();
        if (!write(bytes)) {
            bytes.resize(from);
            return false;
        }
        d.spans.push_back({from, bytes.size() - from});
        d.used += bytes.size() - from;
        return true;
    }
    /// Adds a line that is a view into this list's buffer (into one of its lines, or into a line
    /// of the list OverBufferOf made it over, as long as the buffer is the same one):
    /// the line points to those bytes instead of copying them. Returns false, adding nothing,
    /// when the view does not lie within the buffer.
    bool addView(std::string_view line) {
        if (!data_)
            return false;
        const std::string& bytes = *data_->bytes;
        const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
        const auto at = reinterpret_cast<std::uintptr_t>(line.data());
        if (at < base || at - base > bytes.size() || line.size() > bytes.size() - (at - base))
            return false;
        const auto from = static_cast<std::size_t>(at - base);
        Data& d = own();
        d.spans.push_back({from, line.size()});
        d.used += line.size();
        d.overlapping = true;
        return true;
    }
    /// An empty list over the buffer of `other`'s lines: addView() then takes views of them.
    static LineList OverBufferOf(const LineList& other);
    /// Puts a line before line i (0-based), or at the end for i == count().
    void insert(int i, std::string_view line) {
        const auto kept = ownKeeping();
        Data& d = *data_;
        std::string& bytes = *d.bytes;
        const std::size_t from = bytes.size();
        bytes.append(line);
        d.spans.insert(d.spans.begin() + i, Span{from, line.size()});
        d.used += line.size();
    }
    /// Deletes line i (0-based); i must be in [0, count()).
    void remove(int i);
    void clear() {
        if (data_ && data_.use_count() == 1 && data_->bytes.use_count() == 1) {
            data_->bytes->clear();
            data_->spans.clear();
            data_->used = 0;
        } else {
            data_.reset(); // a shared buffer stays with the other copies
        }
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
        Data& d = bytes > 0 ? ownBytes() : own();
        d.spans.reserve(lines);
        if (bytes > 0)
            d.bytes->reserve(bytes);
    }
    /// Puts the lines in a new order: line k becomes the line that was at order[k]. `order`
    /// holds every index in [0, count()) once.
    template <class Index> void reorder(const std::vector<Index>& order) {
        if (order.empty())
            return;
        std::vector<Span> spans;
        spans.reserve(order.size());
        for (Index k : order)
            spans.push_back(data_->spans[static_cast<std::size_t>(k)]);
        if (data_.use_count() > 1) // the bytes stay shared: only the entries are new
            data_ = std::make_shared<Data>(data_->bytes, data_->used, data_->overlapping);
        data_->spans.swap(spans);
    }
    /// Bytes of the lines themselves, without line ends.
    std::size_t textBytes() const { return data_ ? data_->used : 0; }
    /// Bytes this holds, whether shared with copies or not.
    std::size_t heldBytes() const {
        return data_ ? data_->bytes->capacity() + data_->spans.capacity() * sizeof(Span) : 0;
    }
    /// Whether this and `other` share their lines: one is a copy of the other, and neither has
    /// changed since.
    bool sharesWith(const LineList& other) const { return data_ && data_ == other.data_; }
    /// Whether the bytes of this list's lines lie in the same buffer as those of `other`'s.
    bool sharesBufferWith(const LineList& other) const {
        return data_ && other.data_ && data_->bytes == other.data_->bytes;
    }
    /// The lines that stand one after another in `bytes`, line k ending at ends[k] (ascending,
    /// the last at most bytes.size()); the list takes the buffer over.
    static LineList Adopt(std::string bytes, const std::vector<std::size_t>& ends);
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
    const_iterator end() const { return {this, static_cast<std::size_t>(count())}; }

    friend bool operator==(const LineList& a, const LineList& b);

  private:
    struct Span {
        std::size_t from, size;
    };
    struct Data {
        Data() : bytes(std::make_shared<std::string>()) {}
        /// No lines yet, over the buffer `shared`.
        Data(std::shared_ptr<std::string> shared, std::size_t usedBytes, bool mayOverlap)
            : bytes(std::move(shared)), used(usedBytes), overlapping(mayOverlap) {}

        /// The lines' bytes; other lists' entries may point into it too (never null).
        std::shared_ptr<std::string> bytes;
        std::vector<Span> spans;
        std::size_t used = 0; // bytes of the lines, the sum of the spans' sizes
        /// Lines were taken by addView: they may share bytes, so none is rewritten in place.
        bool overlapping = false;
    };
    std::string_view at(std::size_t i) const {
        const Span s = data_->spans[i];
        return std::string_view(data_->bytes->data() + s.from, s.size);
    }
    /// The lines' entries for changing: entries of this list's own, copied when they are shared
    /// with a copy (the bytes stay shared), made when there are none yet.
    Data& own() {
        if (!data_)
            data_ = std::make_shared<Data>();
        else if (data_.use_count() > 1)
            data_ = std::make_shared<Data>(*data_);
        return *data_;
    }
    /// The entries and the bytes for changing: both of this list's own, made (and packed) when
    /// either is shared or there are none yet.
    Data& ownBytes() {
        if (!data_ || data_.use_count() > 1 || data_->bytes.use_count() > 1)
            detach();
        return *data_;
    }
    /// ownBytes(), handing back the lines it left (else nothing): a caller that copies from a
    /// view of its own lines keeps them until it is done, in case the other copies go meanwhile.
    [[nodiscard]] std::shared_ptr<const Data> ownKeeping() {
        if (data_ && data_.use_count() == 1 && data_->bytes.use_count() == 1)
            return nullptr;
        std::shared_ptr<const Data> left = data_;
        detach();
        return left;
    }
    /// Makes entries and a buffer of this list's own, with its lines packed in their order.
    void detach();
    friend LineList LinesFromBytes(std::string_view bytes);
    /// Packs the lines together again once most of the buffer is bytes no line points to.
    void compactIfSparse();

    std::shared_ptr<Data> data_; // none for a list that has held no line yet
};

/// Splits file bytes into lines: a line ends at CR, LF or CR LF; empty lines are kept, a last
/// line without a line end is kept, every other byte (8-bit and NUL included) stays as it is.
LineList LinesFromBytes(std::string_view bytes);

/// The bytes of a list file: every line followed by CR LF, the last one included.
std::string LinesToBytes(const LineList& list);

} // namespace krt
