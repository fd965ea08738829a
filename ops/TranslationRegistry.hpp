// The process-wide registry of op factories: one factory ("translation method") per op type
// name, filled while the library loads and used to build an op of the library class that
// belongs to a type name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace modeltools {
class IrAttributes;
class IrTensor;
}  // namespace modeltools

namespace modeltools::ops {

class IrOp;

// Builds an op from (name, attributes, inputs, outputs); each op class's static `create`.
using TranslationMethod = std::function<std::shared_ptr<IrOp>(
    const std::string& name, std::shared_ptr<IrAttributes> attributes,
    const std::vector<std::shared_ptr<IrTensor>>& inputs,
    const std::vector<std::shared_ptr<IrTensor>>& outputs)>;

class TranslationRegistry {
 public:
  // The one registry of the process, created on first use.
  static TranslationRegistry& getInstance();

  TranslationRegistry(const TranslationRegistry&) = delete;
  TranslationRegistry& operator=(const TranslationRegistry&) = delete;

  // Stores the method under the type name. An existing entry is replaced only with overwrite;
  // otherwise std::invalid_argument. Returns true. Takes no lock (registration runs at load).
  bool registerTranslationMethod(const std::string& typeName, TranslationMethod method,
                                 bool overwrite);
  bool hasTranslationMethod(const std::string& typeName) const;

  // Builds a new op of the type with the registered method, under the registry's lock (a method
  // must not call applyMethod). The attribute handle is moved out of the caller's argument.
  // Unknown type: std::runtime_error; a method failing with a std::exception: std::runtime_error
  // carrying its text.
  std::shared_ptr<IrOp> applyMethod(const std::string& typeName, const std::string& opName,
                                    std::shared_ptr<IrAttributes>&& attributes,
                                    const std::vector<std::shared_ptr<IrTensor>>& inputs,
                                    const std::vector<std::shared_ptr<IrTensor>>& outputs);

 private:
  TranslationRegistry() = default;

  std::map<std::string, TranslationMethod> methods;
  std::mutex lock;
};

}  // namespace modeltools::ops
