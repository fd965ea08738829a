#include "ops/TranslationRegistry.hpp"

#include <exception>
#include <sstream>
#include <stdexcept>

namespace modeltools::ops {

TranslationRegistry& TranslationRegistry::getInstance() {
  static TranslationRegistry registry;
  return registry;
}

bool TranslationRegistry::registerTranslationMethod(const std::string& typeName,
                                                    TranslationMethod method, bool overwrite) {
  if (!overwrite && methods.find(typeName) != methods.end()) {
    std::stringstream message;
    message << "registerTranslationMethod"
            << ": "
            << "Translation: " << typeName << " already registered";
    throw std::invalid_argument(message.str());
  }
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
    std::stringstream message;
    message << "applyMethod"
            << ": "
            << "Error creating translation type: " << typeName
            << ". Is your translation registered?";
    throw std::runtime_error(message.str());
  }
  std::shared_ptr<IrAttributes> handle = std::move(attributes);
  try {
    return entry->second(opName, std::move(handle), inputs, outputs);
  } catch (const std::exception& error) {
    std::stringstream message;
    message << "applyMethod"
            << ": "
            << "Translation applyMethod returned with error: " << error.what();
    throw std::runtime_error(message.str());
  }
}

}  // namespace modeltools::ops
