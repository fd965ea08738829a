// The constructors and the factory that every op class has, written once:
//
//   (name, attributes)                   the base with the class's type name, then the class's
//                                        checkAttributes (required attributes, defaults);
//   (name, attributes, inputs)           the same, then setInputTensors;
//   (name, attributes, inputs, outputs)  the base with the type name, setInputTensors and
//                                        setOutputTensors; no check and no default, unless the
//                                        class asks for Checks::Always (below);
//   create(name, attributes, inputs, outputs)  a new op made by the last one, as a shared IrOp.
//
// A class derives from OpClass<TheClass> (or OpClass<TheClass, FamilyBase> for a family base
// whose constructor takes (name, type, attributes)), defines kType, inherits the constructors
// with `using OpClass::OpClass;` and, when it checks or defaults attributes, declares
// `static void checkAttributes(IrAttributes& attrs);`. The outputs are linked while the
// OpClass part is being built, so a class that overrides addOutputTensor writes its own
// constructors instead.
//
// With Checks::Always the four-argument constructor (and so the registry factory) checks and
// defaults as (name, attributes) does, on a fresh map when it is given none, before it links the
// tensors. A class that is itself a family base inherits the protected
// (name, type, attributes) constructor too: the base with the given type name, then this class's
// checks, so that every member of the family runs them.
//
// A class whose outputs are not all typed as input 0 (indices, counts, flags, a type taken from
// another input) states its data-type rule once, as the public member
//
//   std::vector<Zil_DataType_t> outputDataTypes(const InputTypes& inputs, uint32_t numOutputs);
//
// and OpClass answers both data-type slots with it: inferOutputDatatypes reads the inputs'
// data types, getDefaultOutputDtypes (the types add_op gives the outputs it creates) their
// unquantized data types. So the outputs add_op creates carry the types the op itself infers;
// outputs past the rule's entries get the base's default types.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

// The inputs' data types as one of the two data-type slots reads them.
class InputTypes {
 public:
  enum class Slot {
    Inferred,  // inferOutputDatatypes: an input's data type
    Default,   // getDefaultOutputDtypes: an input's unquantized data type, INT_64 kept
  };

  InputTypes(const IrOp& op, Slot slot) : op_(op), slot_(slot) {}

  // Input index's data type as the slot reads it. An op with fewer inputs is refused as
  // requireInputs refuses it, naming the slot's method.
  Zil_DataType_t operator[](std::size_t index) const;
  // The same with INT_64 narrowed to INT_32 when inferring; the default keeps INT_64.
  Zil_DataType_t narrowed(std::size_t index) const;
  // "inferOutputDatatypes" or "getDefaultOutputDtypes".
  const char* method() const;

 private:
  const IrOp& op_;
  Slot slot_;
};

// The default output types of a data-type rule: the rule's types, then for the outputs it leaves
// out the base's defaults (the graph needs a type for every output it creates).
inline std::vector<Zil_DataType_t> withBaseDefaults(std::vector<Zil_DataType_t> types,
                                                    const std::vector<Zil_DataType_t>& defaults) {
  if (types.size() < defaults.size()) {
    types.insert(types.end(), defaults.begin() + static_cast<std::ptrdiff_t>(types.size()),
                 defaults.end());
  }
  return types;
}

template <class Op>
concept HasOutputDataTypeRule = requires(Op& op, const InputTypes& inputs, uint32_t count) {
  { op.outputDataTypes(inputs, count) } -> std::same_as<std::vector<Zil_DataType_t>>;
};

// Which constructors run a class's checkAttributes.
enum class Checks {
  Named,   // (name, attributes) and (name, attributes, inputs)
  Always,  // every constructor, the registry factory's too
};

template <class Derived, class Base = IrOp, Checks kChecks = Checks::Named>
class OpClass : public Base {
 public:
  using TensorList = IrOp::TensorList;

  OpClass(const std::string& name, const std::shared_ptr<IrAttributes>& attrs)
      : Base(name, Derived::kType, attrs) {
    Derived::checkAttributes(*attrs);
  }
  OpClass(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
          const TensorList& inputs)
      : OpClass(name, attrs) {
    this->setInputTensors(inputs);
  }
  OpClass(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
          const TensorList& inputs, const TensorList& outputs)
      : Base(name, Derived::kType,
             kChecks == Checks::Always && !attrs ? std::make_shared<IrAttributes>() : attrs) {
    if constexpr (kChecks == Checks::Always) Derived::checkAttributes(*this->getAttrs());
    this->setInputTensors(inputs);
    this->setOutputTensors(outputs);
  }

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs) {
    return std::make_shared<Derived>(name, std::move(attrs), inputs, outputs);
  }

  // No required attribute and no default; classes that have some hide this.
  static void checkAttributes(IrAttributes&) {}

  // The class's outputDataTypes when it has one, else the base's own slots.
  std::vector<Zil_DataType_t> inferOutputDatatypes(uint32_t numOutputs) override {
    return outputTypes(InputTypes::Slot::Inferred, numOutputs);
  }
  std::vector<Zil_DataType_t> getDefaultOutputDtypes(uint32_t numOutputs) override {
    return outputTypes(InputTypes::Slot::Default, numOutputs);
  }

 protected:
  OpClass(const std::string& name, const std::string& type,
          const std::shared_ptr<IrAttributes>& attrs)
      : Base(name, type, attrs) {
    Derived::checkAttributes(*attrs);
  }

 private:
  std::vector<Zil_DataType_t> outputTypes(InputTypes::Slot slot, uint32_t numOutputs) {
    if constexpr (HasOutputDataTypeRule<Derived>) {
      auto types =
          static_cast<Derived*>(this)->outputDataTypes(InputTypes(*this, slot), numOutputs);
      if (slot == InputTypes::Slot::Default && types.size() < numOutputs) {
        return withBaseDefaults(std::move(types), Base::getDefaultOutputDtypes(numOutputs));
      }
      return types;
    } else if (slot == InputTypes::Slot::Inferred) {
      return Base::inferOutputDatatypes(numOutputs);
    } else {
      return Base::getDefaultOutputDtypes(numOutputs);
    }
  }
};

// An op class whose checks and defaults run in every constructor.
template <class Derived, class Base = IrOp>
using CheckedOpClass = OpClass<Derived, Base, Checks::Always>;

}  // namespace modeltools::ops
