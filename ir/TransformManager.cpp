/*
 * Keeps an ordered list of shared transforms. addTransform and populateTransforms append non-null
 * entries, and copyFrom appends another manager's entries, sharing the same objects. moveFrom
 * replaces this list with another's and leaves that one empty.
 */
#include "ir/TransformManager.hpp"

#include <utility>

namespace modeltools {

void TransformManager::addTransform(const std::shared_ptr<BaseTransform>& transform) {
  if (transform) transforms.push_back(transform);
}

void TransformManager::populateTransforms(
    const std::vector<std::shared_ptr<BaseTransform>>& added) {
  // Copy first: `added` may be this manager's own list.
  std::vector<std::shared_ptr<BaseTransform>> incoming(added);
  for (auto& transform : incoming) {
    if (transform) transforms.push_back(std::move(transform));
  }
}

std::vector<std::shared_ptr<BaseTransform>> TransformManager::fetchTransforms() const {
  return transforms;
}

std::string TransformManager::serializeTransforms() const {
  std::string out = "\"transforms\": [\n";
  for (size_t i = 0; i < transforms.size(); ++i) {
    if (i != 0) out += ",\n";
    out += transforms[i]->serialize();
  }
  out += "\n]";
  return out;
}

void TransformManager::copyFrom(const std::shared_ptr<TransformManager>& other) {
  if (other) populateTransforms(other->transforms);
}

void TransformManager::moveFrom(const std::shared_ptr<TransformManager>& other) {
  if (!other || other.get() == this) return;
  // Replaces rather than appends, unlike copyFrom; the clear leaves other empty rather than in a
  // moved-from state.
  transforms = std::move(other->transforms);
  other->transforms.clear();
}

}  // namespace modeltools
