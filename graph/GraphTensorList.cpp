/*
 * Keeps the ordered tensor vector and a per-object occurrence count in step: append and set move a
 * count by one for each tensor entering or leaving a slot, and removeAll drops the whole count
 * before filtering the vector, so contains is one map lookup.
 */
#include "graph/GraphTensorList.hpp"

#include <algorithm>

#include "ir/IrTensor.hpp"

namespace modeltools {

void GraphTensorList::append(const TensorPtr& tensor) {
  tensors_.push_back(tensor);
  count(tensor.get(), 1);
}

void GraphTensorList::set(size_t i, const TensorPtr& tensor) {
  count(tensors_[i].get(), -1);
  tensors_[i] = tensor;
  count(tensor.get(), 1);
}

void GraphTensorList::removeAll(const IrTensor* tensor) {
  // No count means no occurrence, so the linear filter runs only when the list holds the tensor.
  if (counts_.erase(tensor) == 0) return;
  std::erase_if(tensors_, [tensor](const TensorPtr& held) { return held.get() == tensor; });
}

void GraphTensorList::count(const IrTensor* tensor, int delta) {
  if (delta > 0) {
    ++counts_[tensor];
    return;
  }
  const auto found = counts_.find(tensor);
  if (found != counts_.end() && --found->second == 0) counts_.erase(found);
}

// Same length, and at every position two non-empty tensors equal by tensor equality.
bool operator==(const GraphTensorList& a, const GraphTensorList& b) {
  return std::equal(a.tensors_.begin(), a.tensors_.end(), b.tensors_.begin(), b.tensors_.end(),
                    [](const GraphTensorList::TensorPtr& x, const GraphTensorList::TensorPtr& y) {
                      return x && y && *x == *y;
                    });
}

}  // namespace modeltools
