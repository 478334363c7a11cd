// Small checks shared by the tests: the message of the failure a call raises,
// and how often a text occurs in a program's output or log.
#pragma once
#include <string>
#include <utility>

#include "common/VxError.h"

namespace vxtest {

// The message of the failure f raises ("" when it raises none). Only the
// system's own failures count: any other exception escapes and fails the test.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const vx::EVxError& e) {
    return e.what();
  }
  return "";
}

// How many times text occurs in all.
inline size_t Count(const std::string& all, const std::string& text) {
  size_t n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

}  // namespace vxtest
