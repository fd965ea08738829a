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

std::map<std::string, Zil_DataType_t> requestedTypes(
    const std::map<std::string, std::string>& ioDtypes) {
  std::map<std::string, Zil_DataType_t> requested;
  for (const auto& [name, text] : ioDtypes) {
    const auto found = std::find_if(kIoDataTypes.begin(), kIoDataTypes.end(),
                                    [&text](const auto& entry) { return entry.first == text; });
    if (found == kIoDataTypes.end()) {
      std::string accepted;
      for (const auto& entry : kIoDataTypes) {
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

void IrGraph::modifyIoDatatype(const std::map<std::string, std::string>& ioDtypes) {
  const std::map<std::string, Zil_DataType_t> requested = requestedTypes(ioDtypes);
  std::vector<std::string> inputNames;
  std::vector<std::string> outputNames;
  for (const auto& tensor : inputTensors_.tensors()) inputNames.push_back(tensor->name());
  for (const auto& tensor : outputTensors_.tensors()) outputNames.push_back(tensor->name());

  for (const auto& name : inputNames) {
    const auto wanted = requested.find(name);
    const TensorPtr tensor = findTensor(name);
    if (wanted == requested.end() || !tensor || tensor->dataType() == wanted->second) continue;
    const Zil_DataType_t current = tensor->dataType();
    const bool cast = castable(current, true) && castable(wanted->second, true);
    const std::string opName = std::string(dataTypeToEnumName(wanted->second)) +
                               (cast ? "_casted_" : "_converted_") + name + "_" +
                               dataTypeToEnumName(current);
    const std::string sideName = name + (cast ? "_casted" : "_converted");
    const auto boundary = std::make_shared<IrTensor>(
        sideName, tensor->shape(), wanted->second, tensor->axisFormat(), tensor->srcAxisFormat(),
        tensor->getTensorType(), std::vector<uint32_t>{});
    const auto& listed = inputTensors_.tensors();
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&name](const TensorPtr& t) { return t && t->name() == name; });
    if (entry == listed.end()) throwError(kMethod, "Tensor ", name, " is not an input tensor!");
    inputTensors_.removeAll(entry->get());
    addTensor(boundary);
    addTracePairs(TENSOR, sideName, getTracePairs(TENSOR, name));
    tensor->setTensorType(IR_TENSOR_TYPE_NATIVE);
    const auto attrs = std::make_shared<IrAttributes>();
    OpPtr op;
    if (cast) {
      op = std::make_shared<ops::CastOp>(opName, attrs);
    } else {
      op = std::make_shared<ops::ConvertOp>(opName, attrs);
    }
    addTracePairs(OP, opName, getTracePairs(TENSOR, name));
    op->addInputTensor(boundary, -1);
    op->addOutputTensor(tensor, -1);
    tensor->setProducer(op);
    boundary->addConsumer(op);
    size_t position = ops_.size();
    for (const auto& consumer : tensor->getConsumers()) {
      position = std::min(position, ops_.indexOf(consumer.get()));
    }
    addOp(op, position == ops_.size() ? -1 : static_cast<int32_t>(position), false);
    swapTensorNames(sideName, name);
  }

  for (const auto& name : outputNames) {
    const auto wanted = requested.find(name);
    const TensorPtr tensor = findTensor(name);
    if (wanted == requested.end() || !tensor || tensor->dataType() == wanted->second) continue;
    const Zil_DataType_t current = tensor->dataType();
    const bool cast = castable(current, false) && castable(wanted->second, false);
    const std::string opName = std::string(dataTypeToEnumName(current)) +
                               (cast ? "_casted_" : "_converted_") + name + "_" +
                               dataTypeToEnumName(wanted->second);
    const std::string sideName = name + (cast ? "_casted" : "_converted");
    const auto boundary = std::make_shared<IrTensor>(
        sideName, tensor->shape(), wanted->second, tensor->axisFormat(),
        AxisFormat::NOT_YET_DEFINED, tensor->getTensorType(), std::vector<uint32_t>{});
    const auto& listed = outputTensors_.tensors();
    const auto entry = std::find_if(listed.begin(), listed.end(),
                                    [&name](const TensorPtr& t) { return t && t->name() == name; });
    if (entry == listed.end()) {
      throwError(kMethod, "Tensor ", name,
                 " provided with --preserve_io or --custom_io is not an output tensor!");
    }
    outputTensors_.removeAll(entry->get());
    tensor->setTensorType(IR_TENSOR_TYPE_NATIVE);
    boundary->setTensorType(IR_TENSOR_TYPE_APP_READ);
    addTensor(boundary);
    addTracePairs(TENSOR, sideName, getTracePairs(TENSOR, name));
    const auto attrs = std::make_shared<IrAttributes>();
    if (!cast) ops::ConvertOp::checkAttributes(*attrs);
    addOp(opName, cast ? ops::CastOp::kType : ops::ConvertOp::kType, attrs, {name}, {sideName},
          false, "");
    addTracePairs(OP, opName, getTracePairs(TENSOR, name));
    swapTensorNames(sideName, name);
  }
}

}  // namespace modeltools
