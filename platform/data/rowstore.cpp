/*
 * Packs rows into reference-counted blocks so that many rows share one allocation. RowArena
 * appends rows to its current block, and each RowRef finds the block again through the offset
 * stored just before its row. The arena and the rows handed out hold counts on the block, and
 * whoever gives back the last one frees it. RowRuns gathers count changes per block and applies
 * their sum at flush.
 */
#include "rowstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace data {

// A block starts with this header; each row follows a 4-byte offset back to it.
struct RowBlock {
    std::atomic<std::uint32_t> refs;   // the rows handed out, and the arena filling it
    // Picks munmap or operator delete at release: a large block falls back to the heap when
    // mapping fails, so capacity alone cannot tell.
    bool mapped;
    std::size_t capacity;              // bytes, header included
    std::size_t used;
};

namespace {

constexpr std::size_t kFirstBlock = 1024;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLargestBlock = 4 * kHugePage;
constexpr std::size_t kHeader = (sizeof(RowBlock) + 3) & ~std::size_t(3);
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

RowBlock* blockOf(const std::uint8_t* row)
{
    std::uint32_t offset;
    std::memcpy(&offset, row - kPrefix, kPrefix);
    return reinterpret_cast<RowBlock*>(const_cast<std::uint8_t*>(row) - offset);
}

// A mapping of whole huge pages, aligned so that they can back it; null
// when the kernel refuses.
void* mapHugePages(std::size_t capacity)
{
    // One spare huge page guarantees an aligned start. For 2 MiB, 4 MiB are mapped; if they begin
    // at 3 MiB, the block starts at 4 MiB and 1 MiB is trimmed from each end.
    const std::size_t span = capacity + kHugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = start + span - (aligned + capacity); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + capacity), tail);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(p, capacity, MADV_HUGEPAGE);
#endif
    return p;
}

std::size_t wholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

RowBlock* newBlock(std::size_t capacity)
{
    void* p = nullptr;
    bool mapped = false;
    if (capacity >= kHugePage) {
        capacity = wholeHugePages(capacity);
        p = mapHugePages(capacity);
        mapped = p != nullptr;
    }
    if (!p)
        p = ::operator new(capacity);
    return new (p) RowBlock{{1}, mapped, capacity, kHeader};
}

void releaseBlock(RowBlock* b, std::uint32_t n = 1) noexcept
{
    // fetch_sub returns the count before the subtraction, so equality with n means these were the
    // last holds.
    if (b->refs.fetch_sub(n, std::memory_order_acq_rel) != n)
        return;
    // Copied out first, since the header lies in the memory about to be freed.
    const bool mapped = b->mapped;
    const std::size_t capacity = b->capacity;
    b->~RowBlock();
    if (mapped)
        ::munmap(b, capacity);
    else
        ::operator delete(b);
}

}  // namespace

void* allocateBulk(std::size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    void* p = mapHugePages(wholeHugePages(bytes));
    // No heap fallback here: freeBulk chooses by size alone, so it must be given the same byte
    // count.
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeBulk(void* p, std::size_t bytes) noexcept
{
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        ::munmap(p, wholeHugePages(bytes));
}

RowRef::RowRef(const RowRef& o) noexcept : p_(o.p_)
{
    if (p_)
        blockOf(p_)->refs.fetch_add(1, std::memory_order_relaxed);
}

const void* RowRef::block() const
{
    return p_ ? blockOf(p_) : nullptr;
}

RowRef::~RowRef()
{
    if (p_)
        releaseBlock(blockOf(p_));
}

void RowRuns::startRun(const std::uint8_t* p) noexcept
{
    flush();
    block_ = blockOf(p);
    begin_ = reinterpret_cast<const std::uint8_t*>(block_);
    end_ = begin_ + block_->capacity;
}

void RowRuns::flush() noexcept
{
    if (!block_)
        return;
    RowBlock* b = block_;
    const std::int64_t delta = delta_;
    // The run is cleared before the count changes, so a second flush does nothing.
    block_ = nullptr;
    begin_ = end_ = nullptr;
    delta_ = 0;
    if (delta > 0)
        b->refs.fetch_add(std::uint32_t(delta), std::memory_order_relaxed);
    else if (delta < 0)
        releaseBlock(b, std::uint32_t(-delta));
}

RowRef RowArena::allocate(std::size_t bytes)
{
    // A 10-byte row takes 16: the 4-byte prefix plus 12.
    const std::size_t need = kPrefix + ((bytes + 3) & ~std::size_t(3));   // the next prefix stays aligned
    if (!block_ || block_->capacity - block_->used < need) {
        nextSize_ = nextSize_ == 0 ? kFirstBlock : std::min(nextSize_ * 2, kLargestBlock);
        // A row larger than the planned size gets a block that just fits it, without changing how
        // later sizes double.
        RowBlock* b = newBlock(std::max(nextSize_, kHeader + need));
        if (block_)
            releaseBlock(block_);
        block_ = b;
    }
    auto* base = reinterpret_cast<std::uint8_t*>(block_);
    std::uint8_t* row = base + block_->used + kPrefix;
    const auto offset = std::uint32_t(row - base);
    std::memcpy(row - kPrefix, &offset, kPrefix);
    block_->used += need;
    // This count belongs to the returned RowRef, whose pointer constructor adds none.
    block_->refs.fetch_add(1, std::memory_order_relaxed);
    return RowRef(row);
}

void RowArena::reset()
{
    if (block_)
        releaseBlock(block_);
    block_ = nullptr;
    nextSize_ = 0;
}

}  // namespace data
