#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// A block of at least *bytes, aligned to 2 MB and marked for transparent huge
// pages, *bytes rounded up to whole 2 MB pages; nullptr when there is no room.
// Given back with std::free.
inline void *allocateLargePages(std::size_t *bytes) noexcept
{
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t rounded = (*bytes + hugePage - 1) / hugePage * hugePage;
    void *p = std::aligned_alloc(hugePage, rounded);
    if (!p)
        return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    *bytes = rounded;
    return p;
}

// Allocator for big arrays (a sheet's cells, its displayed texts): blocks of 4 MB and more are aligned to
// 2 MB and marked for transparent huge pages, so that filling a sheet of millions
// of cells takes a few hundred page faults instead of tens of thousands (on some
// virtual machines each first touch of a 4 KB page is as slow as copying it 100 times).
template<class T>
struct LargePageAllocator
{
    using value_type = T;
    static constexpr std::size_t kLarge = std::size_t(4) << 20;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    LargePageAllocator() = default;
    template<class U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T *>(::operator new(bytes));
        void *p = allocateLargePages(&bytes);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLarge)
            ::operator delete(p);
        else
            std::free(p);
    }

    // Marks the 2 MB pages inside a large buffer that has not been written yet.
    static void advise(void *p, std::size_t bytes) noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (bytes < kLarge)
            return;
        const auto start = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) / kHugePage * kHugePage;
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / kHugePage * kHugePage;
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
        (void)p;
        (void)bytes;
#endif
    }

    template<class U>
    bool operator==(const LargePageAllocator<U> &) const noexcept
    {
        return true;
    }
};

