// A dynamic library loaded for one call and unloaded when the object goes:
// pack database libraries and registrable components.
#pragma once
#include <string>

namespace vx {

class TVxLibrary {
 public:
  // Loads the library at path (a path, never searched for on the system's
  // library path). Loaded() tells whether it worked.
  explicit TVxLibrary(const std::string& path);
  ~TVxLibrary();
  TVxLibrary(const TVxLibrary&) = delete;
  TVxLibrary& operator=(const TVxLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The exported function of that name, or nullptr.
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;
  void* handle_ = nullptr;
};

}  // namespace vx
