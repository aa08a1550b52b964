#pragma once
// Owning pointer for GObject references.

#include <glib-object.h>

#include <memory>

namespace wavelorn::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object`, for keeping it alive across an asynchronous step.
template <class T>
GObjectPtr<T> keep(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace wavelorn::platform
