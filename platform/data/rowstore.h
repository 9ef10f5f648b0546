// Where a data set's encoded rows live: one after another in blocks, each
// block alive while any data set holds one of its rows. Loading a large
// result costs one allocation per block, not one per row, and large blocks
// are backed by huge pages where the kernel offers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace data {

struct RowBlock;

// A row's bytes; copies share the row and keep its block alive.
class RowRef {
public:
    RowRef() = default;
    RowRef(const RowRef& o) noexcept;
    RowRef(RowRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RowRef& operator=(RowRef o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RowRef();
    const std::uint8_t* get() const { return p_; }
    std::uint8_t* data() { return p_; }
    bool sameAs(const RowRef& o) const { return p_ == o.p_; }
    // The block the row lies in; null for no row.
    const void* block() const;

private:
    friend class RowArena;
    friend class RowRuns;
    explicit RowRef(std::uint8_t* p) : p_(p) {}
    std::uint8_t* p_ = nullptr;
};

// Takes and gives back the counts of many rows in runs: rows one after
// another in one block change its count once, and their bytes are not
// read. A shared row must stay held elsewhere until the runs end (at
// flush or destruction); a released one may go at once.
class RowRuns {
public:
    RowRuns() = default;
    ~RowRuns() { flush(); }
    RowRuns(const RowRuns&) = delete;
    RowRuns& operator=(const RowRuns&) = delete;

    RowRef share(const RowRef& row) noexcept
    {
        if (row.p_)
            count(row.p_, +1);
        return RowRef(row.p_);
    }
    void release(RowRef& row) noexcept
    {
        if (row.p_)
            count(row.p_, -1);
        row.p_ = nullptr;
    }
    void flush() noexcept;

private:
    void count(const std::uint8_t* p, int step) noexcept
    {
        if (p < begin_ || p >= end_)
            startRun(p);
        delta_ += step;
    }
    void startRun(const std::uint8_t* p) noexcept;

    RowBlock* block_ = nullptr;
    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::int64_t delta_ = 0;
};

// Hands out rows from its current block and starts a larger block when that
// one is full.
class RowArena {
public:
    RowArena() = default;
    ~RowArena() { reset(); }
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    RowRef allocate(std::size_t bytes);   // bytes uninitialised
    // Lets go of the current block: the next row starts a small one.
    void reset();

private:
    RowBlock* block_ = nullptr;
    std::size_t nextSize_ = 0;
};

// Memory for a large array (a set's row slots), from huge pages when it
// takes at least one.
void* allocateBulk(std::size_t bytes);
void freeBulk(void* p, std::size_t bytes) noexcept;

template <class T>
struct BulkAllocator {
    using value_type = T;
    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateBulk(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeBulk(p, n * sizeof(T)); }
    friend bool operator==(const BulkAllocator&, const BulkAllocator&) { return true; }
};

}  // namespace data
