// Substitution of "<name>" references from the variable table. Expansion is
// bounded: every inserted character remembers which variables it came from, so
// a value that leads back to its own variable is reported instead of expanded
// for ever.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "common/VxError.h"
#include "common/VxText.h"
#include "validator/uVxValidatorMaster.h"

namespace vx {

namespace {

// Largest text an expansion may build; past it the expansion is refused.
constexpr size_t kMaxExpandedSize = size_t(1) << 20;

// A text under expansion. origin_[i] indexes chains_: the table positions of
// the variables whose values produced character i (none for the given text).
class TrackedText {
 public:
  explicit TrackedText(const std::string& text)
      : text_(text), origin_(text.size(), 0), chains_(1) {}

  const std::string& Text() const { return text_; }

  // Replaces the reference text_[a..b] (both ends included) by value, the value
  // of the variable at position index of the table; shown is its name.
  void Replace(size_t a, size_t b, int index, const std::string& shown, const std::string& value) {
    std::vector<int> chain;  // sorted variable positions
    uint32_t last = UINT32_MAX;
    for (size_t i = a; i <= b; ++i) {
      if (origin_[i] == last) continue;
      last = origin_[i];
      const std::vector<int>& from = chains_[last];
      std::vector<int> merged;
      std::set_union(chain.begin(), chain.end(), from.begin(), from.end(),
                     std::back_inserter(merged));
      chain.swap(merged);
    }
    if (std::binary_search(chain.begin(), chain.end(), index))
      Raise("La variable " + shown + " se refiere a sí misma; no se puede sustituir.");
    const size_t newSize = text_.size() - (b - a + 1) + value.size();
    if (++rounds_ > TVxValidatorMaster::kMaxExpansionRounds || newSize > kMaxExpandedSize)
      Raise("La variable " + shown +
            " no se puede sustituir: la sustitución no termina o el texto crece demasiado.");
    chain.insert(std::upper_bound(chain.begin(), chain.end(), index), index);
    const uint32_t id = static_cast<uint32_t>(chains_.size());
    chains_.push_back(std::move(chain));
    text_.replace(a, b - a + 1, value);
    origin_.erase(origin_.begin() + a, origin_.begin() + b + 1);
    origin_.insert(origin_.begin() + a, value.size(), id);
  }

 private:
  std::string text_;
  std::vector<uint32_t> origin_;
  std::vector<std::vector<int>> chains_;
  int rounds_ = 0;
};

}  // namespace

std::string TVxValidatorMaster::ReplaceVariables(const std::string& text) const {
  TrackedText t(text);
  for (;;) {
    const size_t a = t.Text().find('<');
    const size_t b = t.Text().find('>');
    if (a == std::string::npos || b == std::string::npos || a > b) break;
    const std::string inner = t.Text().substr(a + 1, b - a - 1);
    const std::string value = GetVariable(inner, false);  // an unknown name ends it here
    const int index = Find(inner);
    t.Replace(a, b, index, names_[index], value);
  }
  return t.Text();
}

bool TVxValidatorMaster::ReplaceOneVariable(const std::string& name, std::string& text) const {
  const std::string key = UpperAscii(Trim(name));
  TrackedText t(text);
  bool found = false;
  size_t from = 0;
  for (;;) {
    const size_t a = t.Text().find('<', from);
    const size_t b = t.Text().find('>', from);
    if (a == std::string::npos || b == std::string::npos || a > b) break;
    const std::string inner = t.Text().substr(a + 1, b - a - 1);
    if (UpperAscii(Trim(inner)) == key) {
      const std::string value = GetVariable(key, false);
      const int index = Find(key);
      t.Replace(a, b, index, names_[index], value);
      // The scan goes on at the start of the inserted value: references inside
      // it are expanded too (the bound stops self-references), and so is one
      // written right after an empty value.
      from = a;
      found = true;
    } else {
      from = b + 1;
    }
  }
  if (found) text = t.Text();
  return found;
}

bool TVxValidatorMaster::ReplaceVariable(std::string& text, const std::string& name,
                                         const std::string& value) const {
  return Named("ReplaceVariable", [&] {
    std::string replacement = value;
    if (value == kEmptyMarker) {
      // "@EMPTY@" asks for the table's own value; without one nothing changes.
      if (!HasVariable(name)) return false;
      replacement = GetVariable(name, false);
    }
    return ReplaceText(text, "<" + name + ">", replacement);
  });
}

}  // namespace vx
