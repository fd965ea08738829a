// The constructors and the factory that every op class has, written once:
//
//   (name, attributes)                   the base with the class's type name, then the class's
//                                        checkAttributes (required attributes, defaults);
//   (name, attributes, inputs)           the same, then setInputTensors;
//   (name, attributes, inputs, outputs)  the base with the type name, setInputTensors and
//                                        setOutputTensors; no check and no default;
//   create(name, attributes, inputs, outputs)  a new op made by the last one, as a shared IrOp.
//
// A class derives from OpClass<TheClass> (or OpClass<TheClass, FamilyBase> for a family base
// whose constructor takes (name, type, attributes)), defines kType, inherits the constructors
// with `using OpClass::OpClass;` and, when it checks or defaults attributes, declares
// `static void checkAttributes(IrAttributes& attrs);`. The outputs are linked while the
// OpClass part is being built, so a class that overrides addOutputTensor writes its own
// constructors instead.
#pragma once

#include <memory>
#include <string>

#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

template <class Derived, class Base = IrOp>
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
      : Base(name, Derived::kType, attrs) {
    this->setInputTensors(inputs);
    this->setOutputTensors(outputs);
  }

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs) {
    return std::make_shared<Derived>(name, std::move(attrs), inputs, outputs);
  }

  // No required attribute and no default; classes that have some hide this.
  static void checkAttributes(IrAttributes&) {}
};

}  // namespace modeltools::ops
