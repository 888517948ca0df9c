// record_atomic.h - an atomic member of a state record that can be reset by assigning a
// fresh record: the assignment stores the fresh value (relaxed) instead of constructing
// the atomic anew, so that a thread still touching the field never races with a reset.
// The default member initializers of the record are thereby its only power-up values.
#pragma once

#include <atomic>

template <typename T>
struct RecordAtomic : std::atomic<T> {
  constexpr RecordAtomic() noexcept : std::atomic<T>(T{}) {}
  constexpr RecordAtomic(T value) noexcept
      : std::atomic<T>(value) {}  // NOLINT(google-explicit-constructor)
  RecordAtomic(const RecordAtomic &) = delete;
  RecordAtomic &operator=(const RecordAtomic &other) noexcept {
    this->store(other.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  using std::atomic<T>::operator=;
};
