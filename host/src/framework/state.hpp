#pragma once
// The registry of shared host state: one object per type, registered once (by the setup hook),
// found by commands later. Thread-safe; the objects guard their own fields.

#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tq::framework {

class StateRegistry {
 public:
  // Registers `value` under its type; a second registration of the same type is refused (false).
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return entries_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered object of type T, or null when none is registered yet.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::type_index(typeid(T)));
    if (it == entries_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::any> entries_;
};

}  // namespace tq::framework
