// The dictionary-driven graph builder of the converter: ops given by name, type name, a
// parameter dictionary and tensor names become generic IrOps of its own graph; quantization
// records are filled from encoding dictionaries; registered per-op overrides assign encodings
// to an op's outputs and constant parameters as the op joins the graph.
#pragma once

#include <pybind11/numpy.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttributes.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "python/converter/PyIrStaticTensor.hpp"

namespace modeltools::irgraph_wrapper_api {

class PyGraphApi {
 public:
  using FloatValues =
      pybind11::array_t<float, pybind11::array::c_style | pybind11::array::forcecast>;
  using DoubleValues =
      pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;

  // A graph of that name with the graph's defaults; no overrides.
  explicit PyGraphApi(const std::string& name);

  // ---- Graph building ----
  // Builds the attributes from params, finds or creates the named tensors, adds a generic op of
  // that type and applies the op's overrides; returns True. A refused call (attributes,
  // overrides, a taken op name, an output that another op produces, an op reading its own
  // output, the op's own validateOp) leaves the graph as it was: the tensors it would create
  // join the graph only with the op. An omitted input ("") is the shared NULL placeholder tensor
  // ""; an omitted output gets a NATIVE tensor of its own named <op_name>_output_<position> (a
  // suffix keeps it unique).
  pybind11::bool_ addOp(const std::string& op_name, const std::string& type,
                        const pybind11::dict& params, const std::vector<std::string>& inputNames,
                        const std::vector<std::string>& outputNames);
  // One attribute per entry {"atype", "dtype", "data"}, usage core. std::runtime_error
  // "setAttrs: Invalid attribute type: <n>", "setScalarAttr: Invalid scalar attribute datatype:
  // <code>", "setTensorAttr: Invalid tensor attribute datatype: <code>"; missing keys raise
  // KeyError, values of the wrong kind the binding layer's cast error.
  void setAttrs(const std::shared_ptr<IrAttributes>& attrs, const pybind11::dict& params);
  void setScalarAttr(const std::string& name, const pybind11::dict& entry,
                     const std::shared_ptr<IrAttributes>& attrs);
  void setTensorAttr(const std::string& name, const pybind11::dict& entry,
                     const std::shared_ptr<IrAttributes>& attrs);

  // ---- Queries (an unknown op name: std::runtime_error "<method>: Op <name> not found") ----
  // The tensor of the op's attribute `tensor_name`.
  std::shared_ptr<PyIrStaticTensor> getStaticTensor(const std::string& name,
                                                    const std::string& tensor_name);
  // The op's attribute tensors by tensor name; only quantized ones when only_quantized.
  std::map<std::string, std::shared_ptr<PyIrStaticTensor>> getStaticTensors(const std::string& name,
                                                                            bool only_quantized);
  // Any graph tensor of that name; empty when there is none.
  std::shared_ptr<IrTensor> getOutputTensor(const std::string& tensor_name);
  std::map<std::string, std::shared_ptr<IrTensor>> getOutputTensors(const std::string& name);

  // ---- Quantization dictionaries ----
  // A quantization record from one encoding dictionary; "enc_type" selects the family.
  IrQuantizationInfo fillQuantInfo(const pybind11::dict& dict);

  // ---- Overrides ----
  // Keeps the dictionary object itself; refused once the graph holds an op (std::runtime_error
  // "setTensorOverrides: setTensorInfo should be called prior to graph construction").
  void setTensorOverrides(const pybind11::dict& info);
  // Assigns the encodings the overrides list for the op's outputs and attribute tensors.
  void updateTensorInfo(const std::shared_ptr<ops::IrOp>& op);
  // The same assignments, read from the overrides without making them.
  struct PlannedEncoding {
    std::shared_ptr<IrTensor> tensor;
    IrQuantizationInfo info;
  };
  std::vector<PlannedEncoding> planTensorInfo(const std::shared_ptr<ops::IrOp>& op);

  const std::shared_ptr<IrGraph>& getGraph() const { return graph; }

 private:
  IrQuantizationInfo fillQuantInfo(const pybind11::dict& dict, int depth);
  IrQuantizationInfo fillQuantInfoForArrayOf(const pybind11::dict& dict, bool overridden,
                                             int depth);
  std::shared_ptr<ops::IrOp> findOp(const char* method, const std::string& name) const;
  // The graph's tensor of that name, else the one this call made already, else a new one
  // (appended to made, not yet in the graph).
  std::shared_ptr<IrTensor> findOrMakeTensor(const std::string& name, bool placeholder,
                                             ops::IrOp::TensorList& made) const;
  std::string omittedOutputName(const std::string& opName, size_t position,
                                const ops::IrOp::TensorList& made) const;

  std::shared_ptr<IrGraph> graph;
  pybind11::dict tensorOverrides;
};

}  // namespace modeltools::irgraph_wrapper_api
