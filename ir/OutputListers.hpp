// The ops that list a tensor among their outputs. The ops keep it themselves: an op notes itself
// on the tensor whenever one of its output links comes to hold the tensor and forgets itself
// whenever such a link goes (removed, replaced, cleared, or with the op's end), so no caller can
// set it and it tells who produces a tensor whatever the tensor's producer field says. An op that
// lists the tensor at k positions stands here k times. Most tensors are listed by one op, which is
// kept in place; from the second on, all of them live in a vector out of line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace modeltools {

namespace ops {
class IrOp;
}

class OutputListers {
 public:
  using Op = const ops::IrOp*;

  OutputListers() = default;
  // The record belongs to the tensor object the ops link to: a copy of a tensor is listed by no
  // op, and a tensor given another's fields keeps its own listers.
  OutputListers(const OutputListers&) noexcept {}
  OutputListers& operator=(const OutputListers&) noexcept { return *this; }
  ~OutputListers() { delete many(); }

  std::size_t size() const {
    if (const Many* list = many()) return list->size();
    return word_ == 0 ? 0 : 1;
  }
  bool empty() const { return word_ == 0; }
  bool contains(Op op) const {
    return findIf([op](Op listed) { return listed == op; }) != nullptr;
  }
  // The first op (in no particular order) for which pred holds; null when none does.
  template <class Pred>
  Op findIf(Pred pred) const {
    if (const Many* list = many()) {
      const auto found = std::find_if(list->begin(), list->end(), pred);
      return found == list->end() ? nullptr : *found;
    }
    const Op one = single();
    return one != nullptr && pred(one) ? one : nullptr;
  }

  // One more listing by op (which may already stand here).
  void add(Op op) {
    if (word_ == 0) {
      word_ = reinterpret_cast<std::uintptr_t>(op);
    } else if (Many* list = many()) {
      list->push_back(op);
    } else {
      auto* grown = new Many{single(), op};
      word_ = reinterpret_cast<std::uintptr_t>(grown) | kMany;
    }
  }
  // One listing by op less; nothing when op does not stand here.
  void remove(Op op) noexcept {
    Many* list = many();
    if (list == nullptr) {
      if (single() == op) word_ = 0;
      return;
    }
    const auto found = std::find(list->begin(), list->end(), op);
    if (found == list->end()) return;
    *found = list->back();
    list->pop_back();
    if (list->size() == 1) {
      word_ = reinterpret_cast<std::uintptr_t>(list->front());
      delete list;
    }
  }

 private:
  using Many = std::vector<Op>;
  // An op object is aligned, so the lowest bit of its address is free: set, the word points at
  // the out-of-line list.
  static constexpr std::uintptr_t kMany = 1;

  Op single() const { return (word_ & kMany) != 0 ? nullptr : reinterpret_cast<Op>(word_); }
  Many* many() const {
    return (word_ & kMany) != 0 ? reinterpret_cast<Many*>(word_ & ~kMany) : nullptr;
  }

  std::uintptr_t word_ = 0;
};

}  // namespace modeltools
