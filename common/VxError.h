// One exception type for the whole system, and the naming convention that turns
// an inner failure into "Operation: " + inner message.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace vx {

class EVxError : public std::runtime_error {
 public:
  explicit EVxError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void Raise(const std::string& message) { throw EVxError(message); }

// Message of any exception (non-standard ones give a fixed text).
inline std::string ErrorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "Error desconocido.";
  }
}

// Runs f(); any exception escaping it is raised again as name + ": " + message.
template <class F>
auto Named(const char* name, F&& f) -> decltype(f()) {
  try {
    return std::forward<F>(f)();
  } catch (...) {
    Raise(std::string(name) + ": " + ErrorText(std::current_exception()));
  }
}

}  // namespace vx
