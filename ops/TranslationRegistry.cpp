/*
 * Keeps one process-wide map from op type name to its factory: registration fills or replaces
 * entries, hasTranslationMethod queries them, and applyMethod looks up the factory under the
 * registry mutex and calls it with the op's name, attributes and tensors, turning an unknown type
 * or a factory exception into an error.
 */
#include "ops/TranslationRegistry.hpp"

#include <exception>
#include <stdexcept>

#include "ir/IrAttribute.hpp"

namespace modeltools::ops {

TranslationRegistry& TranslationRegistry::getInstance() {
  // A function-local static, built once on the first call; C++11 makes that construction
  // thread-safe.
  static TranslationRegistry registry;
  return registry;
}

bool TranslationRegistry::registerTranslationMethod(const std::string& typeName,
                                                    TranslationMethod method, bool overwrite) {
  if (!overwrite && methods.find(typeName) != methods.end()) {
    throwError<std::invalid_argument>("registerTranslationMethod", "Translation: ", typeName,
                                      " already registered");
  }
  // operator[] inserts a new entry or replaces the existing one, which is reached only with
  // overwrite set.
  methods[typeName] = std::move(method);
  return true;
}

bool TranslationRegistry::hasTranslationMethod(const std::string& typeName) const {
  return methods.find(typeName) != methods.end();
}

std::shared_ptr<IrOp> TranslationRegistry::applyMethod(
    const std::string& typeName, const std::string& opName,
    std::shared_ptr<IrAttributes>&& attributes,
    const std::vector<std::shared_ptr<IrTensor>>& inputs,
    const std::vector<std::shared_ptr<IrTensor>>& outputs) {
  std::lock_guard<std::mutex> guard(lock);
  auto entry = methods.find(typeName);
  if (entry == methods.end()) {
    throwError("applyMethod", "Error creating translation type: ", typeName,
               ". Is your translation registered?");
  }
  // Moving into a local first empties the caller's pointer even when the method throws before
  // consuming the handle.
  std::shared_ptr<IrAttributes> handle = std::move(attributes);
  try {
    return entry->second(opName, std::move(handle), inputs, outputs);
  } catch (const std::exception& error) {
    throwError("applyMethod", "Translation applyMethod returned with error: ", error.what());
  }
}

}  // namespace modeltools::ops
