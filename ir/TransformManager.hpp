// The ordered record of the transforms applied to a constant tensor's data. Transforms are
// shared: copying the list copies pointers, never transform objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ir/Transforms.hpp"

namespace modeltools {

class TransformManager {
 public:
  // Appends the transform; an empty pointer is ignored.
  void addTransform(const std::shared_ptr<BaseTransform>& transform);
  // Appends the transforms in order, skipping empty pointers.
  void populateTransforms(const std::vector<std::shared_ptr<BaseTransform>>& transforms);
  // A copy of the list (the same transform objects).
  std::vector<std::shared_ptr<BaseTransform>> fetchTransforms() const;
  // The JSON member "transforms": [...] (not a whole object; the caller places it in one).
  std::string serializeTransforms() const;
  // Appends other's transforms after this list; other keeps its own. From itself, the list
  // doubles. An empty pointer changes nothing.
  void copyFrom(const std::shared_ptr<TransformManager>& other);
  // Replaces this list by other's, leaving other empty. From itself or from an empty pointer,
  // nothing changes.
  void moveFrom(const std::shared_ptr<TransformManager>& other);

 private:
  std::vector<std::shared_ptr<BaseTransform>> transforms;
};

}  // namespace modeltools
