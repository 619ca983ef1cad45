#pragma once
// RAII handles for GLib and GObject pointers. `GObjectRef` owns one reference (adopt a returned
// reference, or add one); `GUnique` frees with the function in its type. Main thread only for WebKit.

#include <memory>
#include <utility>

#include <glib-object.h>

namespace tq::framework::gtk {

template <typename T>
class GObjectRef {
 public:
  GObjectRef() = default;
  static GObjectRef adopt(T* object) { return GObjectRef(object); }
  static GObjectRef ref(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectRef(object);
  }
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  ~GObjectRef() { reset(); }

  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(T* object = nullptr) {
    if (object_ != nullptr) g_object_unref(object_);
    object_ = object;
  }

 private:
  explicit GObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <auto Free>
struct GFreeWith {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};

template <typename T, auto Free>
using GUnique = std::unique_ptr<T, GFreeWith<Free>>;

using GErrorPtr = GUnique<GError, g_error_free>;
using GCharPtr = GUnique<gchar, g_free>;

}  // namespace tq::framework::gtk
