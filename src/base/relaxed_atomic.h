#pragma once
// TRelaxedAtomic<T>: a value that one thread writes while another may read it, with
// relaxed loads and stores. A reader sees the value before or after a write, never a
// mix of both; no ordering with other data is implied or needed. Unlike std::atomic
// it is copyable (a copy loads, an assignment stores), so records that hold such
// values stay plain records, and it reads and writes like the T it holds.

#include <atomic>
#include <type_traits>

template <class T>
class TRelaxedAtomic {
  static_assert(std::is_trivially_copyable_v<T> && std::atomic<T>::is_always_lock_free);

 public:
  constexpr TRelaxedAtomic(T value = T{}) noexcept : value_(value) {}
  TRelaxedAtomic(const TRelaxedAtomic& other) noexcept : value_(other.Load()) {}
  TRelaxedAtomic& operator=(const TRelaxedAtomic& other) noexcept {
    Store(other.Load());
    return *this;
  }
  TRelaxedAtomic& operator=(T value) noexcept {
    Store(value);
    return *this;
  }

  operator T() const noexcept { return Load(); }
  T Load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void Store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_;
};
