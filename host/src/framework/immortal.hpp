#pragma once
// A value built on first use and never destroyed. For the few objects that detached pool workers
// may still reach while the process ends: static destructors run then, and a worker touching a
// destroyed object would crash the exit it was meant to survive.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace tq::framework {

template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args) {
    std::construct_at(reinterpret_cast<T*>(storage_), std::forward<Args>(args)...);
  }
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;
  // Deliberately leaves the value alone.
  ~Immortal() = default;

  T& operator*() { return *get(); }
  T* operator->() { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) std::byte storage_[sizeof(T)];
};

}  // namespace tq::framework
