// OpClass for the classes whose defaults hold on every construction path: the
// (name, attributes, inputs, outputs) constructor, which the registry factory uses, also runs
// the class's checkAttributes (on a fresh map when it is given none) before it links the
// tensors.
#pragma once

#include <memory>
#include <string>

#include "ops/OpClass.hpp"

namespace modeltools::ops {

template <class Derived>
class DefaultedOpClass : public OpClass<Derived> {
 public:
  using TensorList = IrOp::TensorList;
  using OpClass<Derived>::OpClass;

  DefaultedOpClass(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
                   const TensorList& inputs, const TensorList& outputs)
      : OpClass<Derived>(name, attrs ? attrs : std::make_shared<IrAttributes>()) {
    this->setInputTensors(inputs);
    this->setOutputTensors(outputs);
  }
};

}  // namespace modeltools::ops
