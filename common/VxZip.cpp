// Zip archive component: the three runs, each guarded so that an exception inside (a callback's
// included) ends the run with 999 instead of escaping to the caller.
#include "common/VxZip.h"

#include "common/VxError.h"
#include "common/VxZipRun.h"

namespace vx {

template <class F>
int TVxZip::Guarded(F&& run) {
  errorText_.clear();
  Abort = false;
  try {
    return run(errorText_);
  } catch (...) {
    errorText_ = ErrorText(std::current_exception());
    return kZipInternalError;
  }
}

int TVxZip::Zip() {
  return Guarded([this](std::string& error) { return zipimpl::Compress(*this, error); });
}

int TVxZip::Unzip() {
  return Guarded(
      [this](std::string& error) { return zipimpl::ExtractOrTest(*this, false, error); });
}

int TVxZip::Test() {
  return Guarded([this](std::string& error) { return zipimpl::ExtractOrTest(*this, true, error); });
}

}  // namespace vx
