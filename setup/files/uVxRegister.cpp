// Registration of components: a library that exports DllRegisterServer /
// DllUnregisterServer is loaded and asked to register or unregister itself.
#include <cstdint>

#include "common/VxError.h"
#include "common/VxText.h"
#include "files/uVxFileMaster.h"
#include "files/uVxFileTexts.h"
#include "files/uVxLibrary.h"

namespace vx {

// The extension match ignores case, so "lib.dll" and "X.Ocx" both count; any other ending, such as
// ".so", does not.
bool TVxFileMaster::IsRegistrable(const std::string& file) {
  const std::string upper = UpperAscii(file);
  return upper.ends_with(".OCX") || upper.ends_with(".DLL");
}

// The library stays loaded only for the call and is unloaded when library leaves the try block. A
// library that does not load gives false without raising.
bool TVxFileMaster::CallRegistration(const std::string& file, const char* function,
                                     bool raiseErrors) {
  try {
    TVxLibrary library(file);
    if (!library.Loaded()) return false;
    using TServerCall = int32_t (*)();  // a 32-bit status, 0 = success
    const TServerCall call = library.Function<TServerCall>(function);
    // A missing export raises, and the outer catch passes that error on only with raiseErrors.
    if (!call) Raise(kTextNotRegistrable);
    try {
      // A status of 0 means success; any other status, or an exception from the call, gives false.
      return call() == 0;
    } catch (...) {
      return false;
    }
  } catch (...) {
    if (raiseErrors) throw;
    return true;
  }
}

bool TVxFileMaster::Register(const std::string& file, bool raiseErrors) {
  return CallRegistration(file, "DllRegisterServer", raiseErrors);
}

bool TVxFileMaster::Unregister(const std::string& file, bool raiseErrors) {
  return CallRegistration(file, "DllUnregisterServer", raiseErrors);
}

}  // namespace vx
