// IrGraph: changing the data types of graph inputs and outputs with Cast and Convert ops.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ops/IrOp.hpp"
#include "ops/elementwise/ConversionOps.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

namespace {

constexpr const char* kMethod = "modifyIoDatatype";

// Accepted spellings of the requested types, matched exactly and case-sensitively by
// requestedTypes; an unknown spelling's error message lists them in this order.
constexpr std::array<std::pair<std::string_view, Zil_DataType_t>, 18> kIoDataTypes = {{
    {"float32", ZIL_DATATYPE_FLOAT_32},
    {"float16", ZIL_DATATYPE_FLOAT_16},
    {"bfloat16", ZIL_DATATYPE_BFLOAT_16},
    {"bool8", ZIL_DATATYPE_BOOL_8},
    {"int8", ZIL_DATATYPE_INT_8},
    {"int16", ZIL_DATATYPE_INT_16},
    {"int32", ZIL_DATATYPE_INT_32},
    {"int64", ZIL_DATATYPE_INT_64},
    {"uint8", ZIL_DATATYPE_UINT_8},
    {"uint16", ZIL_DATATYPE_UINT_16},
    {"uint32", ZIL_DATATYPE_UINT_32},
    {"uint64", ZIL_DATATYPE_UINT_64},
    {"qint8", ZIL_DATATYPE_SFIXED_POINT_8},
    {"qint16", ZIL_DATATYPE_SFIXED_POINT_16},
    {"qint32", ZIL_DATATYPE_SFIXED_POINT_32},
    {"quint8", ZIL_DATATYPE_UFIXED_POINT_8},
    {"quint16", ZIL_DATATYPE_UFIXED_POINT_16},
    {"quint32", ZIL_DATATYPE_UFIXED_POINT_32},
}};

// The integer and boolean types a Cast converts between; inputs may also cast from and to
// BFLOAT_16.
bool castable(Zil_DataType_t type, bool inputSide) {
  return isIntegralDataType(type) || (inputSide && type == ZIL_DATATYPE_BFLOAT_16);
}

// Maps each tensor name to the type its text spells, throwing std::invalid_argument at the first
// unknown text, so a bad entry stops the call before any tensor is planned or changed; names are
// not checked against the graph here.
std::map<std::string, Zil_DataType_t> requestedTypes(
    const std::map<std::string, std::string>& ioDtypes) {
  std::map<std::string, Zil_DataType_t> requested;
  for (const auto& [name, text] : ioDtypes) {
    const auto found = std::find_if(kIoDataTypes.begin(), kIoDataTypes.end(),
                                    [&text](const auto& entry) { return entry.first == text; });
    if (found == kIoDataTypes.end()) {
      std::string accepted;
      for (const auto& entry : kIoDataTypes) {
        // Builds "float32, float16, ..." with no separator before the first entry.
        accepted += (accepted.empty() ? "" : ", ") + std::string(entry.first);
      }
      throwError<std::invalid_argument>(kMethod, "Unknown data type '", text, "' for tensor ", name,
                                        ". Accepted data types: ", accepted);
    }
    requested.emplace(name, found->second);
  }
  return requested;
}

}  // namespace

// Parsing and planning run first and can throw before the graph is touched; then every input
// change is applied, then every output change, each putting one Cast or Convert op between a new
// boundary tensor of the wanted type and the existing tensor.
void IrGraph::modifyIoDatatype(const std::map<std::string, std::string>& ioDtypes) {
  const std::map<std::string, Zil_DataType_t> requested = requestedTypes(ioDtypes);
  std::vector<IoChange> inputChanges;
  std::vector<IoChange> outputChanges;
  planIoChanges(requested, inputChanges, outputChanges);

  for (const IoChange& change : inputChanges) {
    const std::string& name = change.name;
    const TensorPtr& tensor = change.tensor;
    // The boundary copies the tensor's shape, axis formats and tensor type; only the data type
    // differs.
    const auto boundary = std::make_shared<IrTensor>(
        change.sideName, tensor->shape(), change.wanted, tensor->axisFormat(),
        tensor->srcAxisFormat(), tensor->getTensorType(), std::vector<uint32_t>{});
    inputTensors_.removeAll(tensor.get());
    addTensor(boundary);
    addTracePairs(TENSOR, change.sideName, getTracePairs(TENSOR, name));
    // The old input is now produced by the conversion op inside the graph.
    tensor->setTensorType(IR_TENSOR_TYPE_NATIVE);
    const auto attrs = std::make_shared<IrAttributes>();
    OpPtr op;
    if (change.cast) {
      op = std::make_shared<ops::CastOp>(change.opName, attrs);
    } else {
      op = std::make_shared<ops::ConvertOp>(change.opName, attrs);
    }
    // The op traces to the same sources as the tensor it feeds.
    addTracePairs(OP, change.opName, getTracePairs(TENSOR, name));
    op->addInputTensor(boundary, -1);
    op->addOutputTensor(tensor, -1);
    tensor->setProducer(op);
    boundary->addConsumer(op);
    // The op goes before the first op that reads the tensor: consumers at indices 4 and 2 give 2.
    // With no consumer in ops_, position stays ops_.size() and -1 appends.
    size_t position = ops_.size();
    for (const auto& consumer : tensor->getConsumers()) {
      position = std::min(position, ops_.indexOf(consumer.get()));
    }
    addOp(op, position == ops_.size() ? -1 : static_cast<int32_t>(position), false);
    swapTensorNames(change.sideName, name);
  }

  for (const IoChange& change : outputChanges) {
    const std::string& name = change.name;
    const TensorPtr& tensor = change.tensor;
    // Unlike the input side, the source axis format is left undefined rather than copied.
    const auto boundary = std::make_shared<IrTensor>(
        change.sideName, tensor->shape(), change.wanted, tensor->axisFormat(),
        AxisFormat::NOT_YET_DEFINED, tensor->getTensorType(), std::vector<uint32_t>{});
    outputTensors_.removeAll(tensor.get());
    // The application now reads the boundary tensor of the wanted type, not the original output.
    tensor->setTensorType(IR_TENSOR_TYPE_NATIVE);
    boundary->setTensorType(IR_TENSOR_TYPE_APP_READ);
    addTensor(boundary);
    addTracePairs(TENSOR, change.sideName, getTracePairs(TENSOR, name));
    const auto attrs = std::make_shared<IrAttributes>();
    // Only the Convert path runs its attribute check on the empty set before the op is built; Cast
    // gets the set unchecked.
    if (!change.cast) ops::ConvertOp::checkAttributes(*attrs);
    // The name-based addOp builds an op reading the original output and writing the boundary
    // tensor, which already exists, so it is linked rather than created; validation is off.
    addOp(change.opName, change.cast ? ops::CastOp::kType : ops::ConvertOp::kType, attrs, {name},
          {change.sideName}, false, "");
    addTracePairs(OP, change.opName, getTracePairs(TENSOR, name));
    swapTensorNames(change.sideName, name);
  }
}

// Computes every change without touching the graph, inputs first, so a tensor that is both an
// input and an output is converted only as an input.
void IrGraph::planIoChanges(const std::map<std::string, Zil_DataType_t>& requested,
                            std::vector<IoChange>& inputChanges,
                            std::vector<IoChange>& outputChanges) const {
  // Every name the changes add, checked against the graph and each other before the first one
  // is made, so that a refused call leaves every input and output as it was.
  std::set<std::string> newTensorNames;
  std::set<std::string> newOpNames;
  std::set<std::string> converted;
  const auto plan = [&](const GraphTensorList& list, bool inputSide,
                        std::vector<IoChange>& changes) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& tensor : list.tensors()) {
      if (tensor) names.push_back(tensor->name());
    }
    for (const auto& name : names) {
      const auto wanted = requested.find(name);
      if (wanted == requested.end()) continue;
      const TensorPtr tensor = findTensor(name);
      // A name converted already (listed twice, or both an input and an output) names a tensor
      // of the requested type by then.
      if (!tensor || tensor->dataType() == wanted->second || converted.contains(name)) continue;
      // The graph's tensor of this name is not the object held in the list.
      if (!list.contains(tensor.get())) {
        if (inputSide) throwError(kMethod, "Tensor ", name, " is not an input tensor!");
        throwError(kMethod, "Tensor ", name,
                   " provided with --preserve_io or --custom_io is not an output tensor!");
      }
      // An input that an op already produces cannot take the conversion op as its producer too.
      if (inputSide && tensor->getProducer()) {
        // The conversion op would be a second producer.
        throwError(kMethod, "Graph input ", name, " is produced by Op ",
                   tensor->getProducer()->getName(), " and cannot be converted");
      }
      IoChange change{name, tensor, wanted->second, false, "", ""};
      const Zil_DataType_t current = tensor->dataType();
      // An int8 input wanted as bfloat16 gets a Cast, the same request on an output a Convert; two
      // integral types always get a Cast.
      change.cast = castable(current, inputSide) && castable(change.wanted, inputSide);
      const std::string infix = change.cast ? "_casted_" : "_converted_";
      // The type entering the op comes first on both sides: an int8 input x wanted as int32 gives
      // "<INT_32 name>_casted_x_<INT_8 name>".
      change.opName = inputSide ? std::string(dataTypeToEnumName(change.wanted)) + infix + name +
                                      "_" + dataTypeToEnumName(current)
                                : std::string(dataTypeToEnumName(current)) + infix + name + "_" +
                                      dataTypeToEnumName(change.wanted);
      // For tensor x this is "x_casted" or "x_converted".
      change.sideName = name + (change.cast ? "_casted" : "_converted");
      // A clash with an existing tensor, or with a side name planned earlier in this call, throws
      // before any change is made.
      if (findTensor(change.sideName) || !newTensorNames.insert(change.sideName).second) {
        throwError("addTensor", "Tensor ", change.sideName, " already exists!");
      }
      if (findOp(change.opName) || !newOpNames.insert(change.opName).second) {
        throwError("addOp", "Op ", change.opName, " already exists in graph");
      }
      // Marks the name so its second listing is skipped.
      converted.insert(name);
      changes.push_back(std::move(change));
    }
  };
  plan(inputTensors_, true, inputChanges);
  plan(outputTensors_, false, outputChanges);
}

}  // namespace modeltools
