// A graph's input or output list: tensors in order, repeats allowed, with a count per tensor
// object so that asking whether the list holds a tensor never walks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace modeltools {

class IrTensor;

class GraphTensorList {
 public:
  using TensorPtr = std::shared_ptr<IrTensor>;

  const std::vector<TensorPtr>& tensors() const { return tensors_; }
  size_t size() const { return tensors_.size(); }
  const TensorPtr& operator[](size_t i) const { return tensors_[i]; }

  bool contains(const IrTensor* tensor) const { return counts_.contains(tensor); }
  void append(const TensorPtr& tensor);
  void set(size_t i, const TensorPtr& tensor);
  // Removes every occurrence of the tensor (walks the list only when it holds the tensor).
  void removeAll(const IrTensor* tensor);

  friend bool operator==(const GraphTensorList& a, const GraphTensorList& b);

 private:
  void count(const IrTensor* tensor, int delta);

  std::vector<TensorPtr> tensors_;
  std::unordered_map<const IrTensor*, uint32_t> counts_;
};

}  // namespace modeltools
