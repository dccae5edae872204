// The run's large tables: the allocator of its large vectors and the growing tables of the
// reading's stores, whose room comes from big_alloc and big_grow.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base.h"

// The allocator of the run's large vectors, through big_alloc.
template <class T>
struct big_allocator {
    using value_type = T;
    big_allocator() = default;
    template <class U>
    big_allocator(const big_allocator<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) out_of_core();
        return static_cast<T*>(big_alloc(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) { big_free(p); }
    template <class U>
    bool operator==(const big_allocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const big_allocator<U>&) const { return false; }
};

// A table of plain records that grows through big_grow: the stores of the reading, written in
// order and read by number, which a copy on each growth and room taken but not written would
// only make slower and larger.
template <class T>
class grow_vector {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved as bytes");

public:
    grow_vector() = default;
    grow_vector(const grow_vector&) = delete;
    grow_vector& operator=(const grow_vector&) = delete;
    grow_vector(grow_vector&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.forget(); }
    grow_vector& operator=(grow_vector&& o) noexcept {
        if (this != &o) {
            big_free(p_);
            p_ = o.p_;
            n_ = o.n_;
            cap_ = o.cap_;
            o.forget();
        }
        return *this;
    }
    ~grow_vector() { big_free(p_); }

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }
    void push_back(const T& v) {
        T t = v;
        if (n_ == cap_) grow();
        p_[n_++] = t;
    }

private:
    void grow() {
        size_t cap = cap_ ? 2 * cap_ : 256;
        if (cap > SIZE_MAX / sizeof(T)) out_of_core();
        p_ = static_cast<T*>(big_grow(p_, n_ * sizeof(T), cap * sizeof(T)));
        cap_ = cap;
    }
    void forget() {
        p_ = nullptr;
        n_ = cap_ = 0;
    }
    T* p_ = nullptr;
    size_t n_ = 0;
    size_t cap_ = 0;
};
