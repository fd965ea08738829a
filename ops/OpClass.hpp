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
#pragma once

#include <memory>
#include <string>

#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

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

 protected:
  OpClass(const std::string& name, const std::string& type,
          const std::shared_ptr<IrAttributes>& attrs)
      : Base(name, type, attrs) {
    Derived::checkAttributes(*attrs);
  }
};

// An op class whose checks and defaults run in every constructor.
template <class Derived, class Base = IrOp>
using CheckedOpClass = OpClass<Derived, Base, Checks::Always>;

}  // namespace modeltools::ops
