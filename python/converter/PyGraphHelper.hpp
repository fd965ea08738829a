// The helper a converter front end holds while it translates a model: it owns one graph, adds
// graph inputs and constants lent from NumPy arrays, marks graph outputs, answers questions about
// tensors and ops, adds ops through the op classes' builders, and infers output shapes of a few
// op kinds without building an op.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/AxisOrder.hpp"

namespace modeltools::irgraph_wrapper_api {

class PyGraphHelper {
 public:
  using Shapes = std::vector<std::vector<uint32_t>>;

  // A graph of that name with the graph's defaults (a new IrAxisOrder, empty input maps).
  explicit PyGraphHelper(const std::string& name);

  // ---- Graph access ----
  const std::shared_ptr<IrGraph>& getGraph() const { return graph; }
  // The named tensor's dims. std::runtime_error "<method>: Tensor <name> does not exist in the
  // graph" for an unknown name (also getTensorDtype).
  std::vector<uint32_t> getTensorShape(const std::string& name) const;
  // The NumPy format character of the tensor's data type (getNumpyType).
  std::string getTensorDtype(const std::string& name) const;
  // A new array holding a copy of the static tensor's data. std::runtime_error
  // "getConstant: Tensor <name> is not a constant of the graph" for any other name.
  pybind11::array getConstant(const std::string& name) const;
  bool hasTensor(const std::string& name) const { return graph->hasTensor(name); }
  bool hasOp(const std::string& name) const { return graph->hasOp(name); }
  // An APP_WRITE tensor of the named data type (unrecognised text: UNDEFINED).
  void addGraphInput(const std::string& name, const std::vector<uint32_t>& dims,
                     const std::string& dataType);
  // Each named tensor becomes APP_READ, in order; an unknown name stops the walk with
  // std::runtime_error "setGraphOutput: Tensor name: <name> does not exist in graph. It can not
  // be set as graph output.".
  void setGraphOutput(const std::vector<std::string>& names);
  // A STATIC tensor that reads the array's memory (later writes to the array are seen) and keeps
  // the array alive itself, so the graph may outlive the helper and the caller's array. The array
  // must be one C-contiguous, aligned, native-order block whose elements are the data type's
  // (ValueError "addConstant: ..." otherwise); non-empty dims must count the array's elements.
  // Every check and the hold on the array come before the tensor is added. No dims with one
  // element (a 0-d array) make a scalar tensor holding a copy, as IrStaticTensor takes it.
  void addConstant(const std::string& name, const std::vector<uint32_t>& dims,
                   const pybind11::array& data, const std::string& dataType);

  // ---- Output-shape inference ----
  // ValueError "<method>: input_dims holds no input shape" for an empty input_dims.
  Shapes inferConcatOutputShapes(const Shapes& inputDims, const pybind11::dict& attributes,
                                 const std::shared_ptr<AxisOrder>& axisOrder) const;
  Shapes inferReshapeOutputShapes(const Shapes& inputDims, const pybind11::dict& attributes,
                                  const std::shared_ptr<AxisOrder>& axisOrder) const;
  Shapes inferTransposeOutputShapes(const Shapes& inputDims, const pybind11::dict& attributes,
                                    const std::shared_ptr<AxisOrder>& axisOrder) const;

 private:
  std::shared_ptr<IrTensor> requireTensor(const char* method, const std::string& name) const;

  std::shared_ptr<IrGraph> graph;
};

}  // namespace modeltools::irgraph_wrapper_api
