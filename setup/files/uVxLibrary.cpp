// Loading of dynamic libraries with dlopen.
#include "files/uVxLibrary.h"

#include <dlfcn.h>

namespace vx {

TVxLibrary::TVxLibrary(const std::string& path) {
  if (path.empty()) return;
  // A name without a folder would make dlopen search the system's libraries.
  const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
}

TVxLibrary::~TVxLibrary() {
  if (handle_) dlclose(handle_);
}

void* TVxLibrary::Symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace vx
