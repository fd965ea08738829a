// IrGraph: the tensor map, graph input and output lists on adding and retyping, renaming tensors
// and ops, constant-tensor replacement and quantization copies.
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ir/IrAttribute.hpp"
#include "ir/TransformManager.hpp"
#include "ops/IrOp.hpp"

namespace modeltools {

// Returns null both for an absent name and for an entry that holds an empty pointer.
IrGraph::TensorPtr IrGraph::findTensor(const std::string& name) const {
  const TensorPtr* found = tensorMap_.find(name);
  return found == nullptr ? nullptr : *found;
}

// Same lookup as findTensor.
IrGraph::TensorPtr IrGraph::getTensor(const std::string& name) const { return findTensor(name); }

// Returns null when the tensor is absent or not static; dynamic_pointer_cast also yields null if
// it is not an IrStaticTensor.
IrGraph::StaticTensorPtr IrGraph::getStaticTensor(const std::string& name) const {
  const TensorPtr tensor = findTensor(name);
  if (!tensor || !tensor->isStatic()) return nullptr;
  return std::dynamic_pointer_cast<IrStaticTensor>(tensor);
}

void IrGraph::addTensor(const TensorPtr& tensor) {
  if (!tensor) throwError("addTensor", "Invalid tensor");
  // An entry holding an empty pointer counts as absent and is taken over.
  const auto [stored, added] = tensorMap_.tryEmplace(tensor->name(), tensor);
  // Only a name whose entry holds a non-empty pointer counts as a duplicate and throws.
  if (!added) {
    if (*stored) throwError("addTensor", "Tensor ", tensor->name(), " already exists!");
    *stored = tensor;
  }
  // App-write tensors join the graph inputs and app-read tensors join the outputs. Every other
  // type is only entered in the map.
  if (tensor->getTensorType() == IR_TENSOR_TYPE_APP_WRITE) {
    inputTensors_.append(tensor);
  } else if (tensor->getTensorType() == IR_TENSOR_TYPE_APP_READ) {
    outputTensors_.append(tensor);
  }
}

// Creates a native tensor. A fixed-point data type takes quantInfo; any other data type must come
// with an undefined encoding, or the call throws before the tensor is added.
void IrGraph::addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                        Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
                        bool quantizable, const IrQuantizationInfo& quantInfo) {
  auto tensor = std::make_shared<IrTensor>(name, dims, dataType, axisFormat, srcAxisFormat,
                                           IR_TENSOR_TYPE_NATIVE, std::vector<uint32_t>{});
  tensor->setQuantizable(quantizable);
  if (isFixedPointDataType(dataType)) {
    tensor->setQInfo(dataType, quantInfo);
  } else if (quantInfo.type != ZIL_QUANTIZATION_ENCODING_UNDEFINED) {
    throwError("addTensor", "Tensor ", name, " has unquantized dataType ",
               static_cast<uint32_t>(dataType), " but the QuantInfo has been set to ",
               static_cast<uint32_t>(quantInfo.type));
  }
  addTensor(tensor);
}

// Creates a plain tensor with the given type, which also decides whether it joins the inputs or
// outputs.
void IrGraph::addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                        Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                        AxisFormat axisFormat, bool quantizable,
                        const IrQuantizationInfo& quantInfo, IrTensorType tensorType) {
  addTensor(std::make_shared<IrTensor>(name, dims, dataType, unquantizedDataType, quantizable,
                                       quantInfo, axisFormat, tensorType, std::vector<uint32_t>{}));
}

void IrGraph::addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                        Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                        bool quantizable, const IrQuantizationInfo& quantInfo,
                        AxisFormat axisFormat, AxisFormat srcAxisFormat, IrTensorType tensorType,
                        bool updateable, const std::vector<uint32_t>& permuteOrderToSrc) {
  addTensor(std::make_shared<IrTensor>(name, dims, dataType, unquantizedDataType, quantizable,
                                       quantInfo, axisFormat, srcAxisFormat, tensorType, updateable,
                                       permuteOrderToSrc));
}

// Creates a static tensor over data of dataSize bytes. The borrowData flag and keepAlive are
// passed to the IrStaticTensor, with keepAlive moved in.
void IrGraph::addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                        uint32_t dataSize, const void* data, Zil_DataType_t dataType,
                        Zil_DataType_t unquantizedDataType, bool quantizable,
                        const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                        AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                        bool updateable, const std::vector<uint32_t>& permuteOrderToSrc,
                        const IrStaticTensor::TransformManagerPtr& transformManager,
                        IrStaticTensor::KeepAlive keepAlive) {
  addTensor(std::make_shared<IrStaticTensor>(
      name, dims, dataSize, data, dataType, unquantizedDataType, quantizable, quantInfo, axisFormat,
      srcAxisFormat, borrowData, tensorType, updateable, permuteOrderToSrc, transformManager,
      std::move(keepAlive)));
}

// Adds a static tensor under a new name, built from source's data, shape and encoding and passed
// false for borrowData. A source without a TransformManager gets a fresh one, which both tensors
// then share.
void IrGraph::addTensor(const std::string& name, const StaticTensorPtr& source) {
  if (!source) throwError("addTensor", "Invalid tensor");
  if (!source->getTransformManager()) {
    source->setTransformManager(std::make_shared<TransformManager>());
  }
  const uint8_t* data = source->ensureData();
  addTensor(std::make_shared<IrStaticTensor>(
      name, source->dims(), source->getDataSize(), data, source->dataType(),
      source->unquantizedDataType(), source->isQuantizable(), std::as_const(*source).getEncoding(),
      source->axisFormat(), source->srcAxisFormat(), false, source->getTensorType(),
      source->isUpdateable(), source->getPermuteOrderToSrc(), source->getTransformManager()));
}

// Points an existing, non-empty entry at tensor. The translation record is forgotten only when the
// stored pointer actually changes.
void IrGraph::updateTensorMap(const TensorPtr& tensor) {
  if (!tensor) throwError("updateTensorMap", "Invalid tensor");
  TensorPtr* found = tensorMap_.find(tensor->name());
  if (found == nullptr || !*found) {
    throwError("updateTensorMap", "Tensor ", tensor->name(), " does not exist!");
  }
  if (*found != tensor) forgetTranslatedTensor(tensor->name());
  *found = tensor;
}

// Renaming to the same name does nothing. The new name is checked for clashes before the old name
// is looked up, and both checks run before any change.
void IrGraph::updateTensorName(const std::string& oldName, const std::string& newName) {
  if (oldName == newName) return;
  if (findTensor(newName)) {
    throwError("updateTensorName", "Tensor with name: ", newName, " already exists!");
  }
  const TensorPtr tensor = findTensor(oldName);
  if (!tensor) throwError("updateTensorName", "Tensor ", oldName, " does not exist!");
  forgetTranslatedTensor(oldName);
  forgetTranslatedTensor(newName);
  tensorMap_.erase(oldName);
  tensor->setName(newName);
  tensorMap_[newName] = tensor;
  // A non-empty trace record moves to the new name; an empty one is not created.
  const IrTracePairs pairs = getTracePairs(TENSOR, oldName);
  if (!pairs.empty()) {
    removeTraceRecord(TENSOR, oldName);
    addTracePairs(TENSOR, newName, pairs);
  }
}

// Moves a tensor between the input and output lists when its type changes. removeAll drops every
// occurrence, and the append puts the tensor at the end of its new list.
void IrGraph::updateTensorType(const std::string& name, IrTensorType newType) {
  const TensorPtr tensor = findTensor(name);
  if (!tensor) throwError("updateTensorType", "Tensor ", name, " does not exist!");
  const IrTensorType current = tensor->getTensorType();
  if (newType == current) return;
  if (current == IR_TENSOR_TYPE_APP_READ) {
    outputTensors_.removeAll(tensor.get());
  } else if (current == IR_TENSOR_TYPE_APP_WRITE) {
    inputTensors_.removeAll(tensor.get());
  }
  tensor->setTensorType(newType);
  if (newType == IR_TENSOR_TYPE_APP_WRITE) {
    inputTensors_.append(tensor);
  } else if (newType == IR_TENSOR_TYPE_APP_READ) {
    outputTensors_.append(tensor);
  }
}

// Exchanges the names of two existing tensors and their map entries. The input and output lists
// hold pointers, so they stay as they are.
void IrGraph::swapTensorNames(const std::string& first, const std::string& second) {
  const TensorPtr firstTensor = findTensor(first);
  if (!firstTensor) throwError("swapTensorNames", "Tensor ", first, " does not exist!");
  const TensorPtr secondTensor = findTensor(second);
  if (!secondTensor) throwError("swapTensorNames", "Tensor ", second, " does not exist!");
  forgetTranslatedTensor(first);
  forgetTranslatedTensor(second);
  firstTensor->setName(second);
  secondTensor->setName(first);
  tensorMap_[first] = secondTensor;
  tensorMap_[second] = firstTensor;
}

void IrGraph::eraseTensor(const std::string& name) {
  // An absent name is a no-op.
  if (!tensorMap_.contains(name)) return;
  forgetTranslatedTensor(name);
  tensorMap_.erase(name);
}

// Returns the names of updateable tensors, sorted by std::set.
std::set<std::string> IrGraph::getAllUpdatableTensors() const {
  std::set<std::string> names;
  tensorMap_.forEach([&names](const std::string& name, const TensorPtr& tensor) {
    if (tensor && tensor->isUpdateable()) names.insert(name);
  });
  return names;
}

void IrGraph::resetQinfoForAllTensors() {
  tensorMap_.forEach([](const std::string&, const TensorPtr& tensor) {
    if (tensor) tensor->resetEncoding();
  });
}

namespace {

// Element count of the extents (1 for rank 0), saturating at the 64-bit maximum.
uint64_t elementCount(const std::vector<uint32_t>& dims) {
  // Example: dims {2, 3, 4} give 24 and an empty dims gives 1. A zero extent skips the overflow
  // test and makes the count 0.
  uint64_t count = 1;
  for (const uint32_t extent : dims) {
    // Checking count against max / extent before multiplying stops the product from wrapping; the
    // count saturates instead.
    if (extent != 0 && count > std::numeric_limits<uint64_t>::max() / extent) {
      return std::numeric_limits<uint64_t>::max();
    }
    count *= extent;
  }
  return count;
}

}  // namespace

// Builds a float32 static tensor with the old tensor's dims from values, and splices it into every
// input position of each consumer of the old tensor.
void IrGraph::updateStaticTensor(const std::string& name, const std::vector<float>& values) {
  const TensorPtr old = findTensor(name);
  if (!old) throwError("updateStaticTensor", "Graph has no tensor ", name, " .");
  // The value count must equal the element count exactly.
  const uint64_t elements = elementCount(old->dims());
  if (values.size() != elements) {
    throwError<std::invalid_argument>("updateStaticTensor", "Tensor ", name, " has ", elements,
                                      " elements but ", values.size(), " values were given");
  }
  // dataSize is a uint32_t, so at most 4294967295 / 4 = 1073741823 floats are accepted.
  if (values.size() > std::numeric_limits<uint32_t>::max() / sizeof(float)) {
    throwError<std::invalid_argument>("updateStaticTensor", "Tensor ", name, " with ",
                                      values.size(), " values exceeds the 32-bit data size");
  }
  const auto dataSize = static_cast<uint32_t>(values.size() * sizeof(float));
  // The replacement keeps the old unquantized type, quantizable flag, encoding, axis format and
  // permute order. It is static, not updateable, has an undefined source axis format and no
  // TransformManager.
  auto replacement = std::make_shared<IrStaticTensor>(
      name, old->dims(), dataSize, values.data(), ZIL_DATATYPE_FLOAT_32, old->unquantizedDataType(),
      old->isQuantizable(), std::as_const(*old).getEncoding(), old->axisFormat(),
      AxisFormat::NOT_YET_DEFINED, false, IR_TENSOR_TYPE_STATIC, false, old->getPermuteOrderToSrc(),
      nullptr);
  const IrTensor::ConsumerSet consumers = old->getConsumers();
  if (!consumers.empty()) forgetTranslatedTensor(name);
  for (const auto& consumer : consumers) {
    const ops::IrOp::TensorList inputs = consumer->getInputs();
    // Removing and re-adding at the same position keeps input order, and an input that reads the
    // old tensor twice is replaced at both positions.
    for (uint32_t position = 0; position < inputs.size(); ++position) {
      if (inputs[position] != old) continue;
      consumer->removeInputTensor(position);
      consumer->addInputTensor(replacement, static_cast<int32_t>(position));
    }
    replacement->addConsumer(consumer);
    updateTensorMap(replacement);
  }
}

// Both names are checked before anything changes. Only opMap_ is re-keyed, while ops_ keeps the
// same op pointer.
void IrGraph::changeOpName(const OpPtr& op, const std::string& newName) {
  if (!op) throwError("changeOpName", "Invalid op");
  const std::string oldName = op->getName();
  if (!opMap_.contains(oldName)) {
    throwError("changeOpName", "Op ", oldName, " doesn't exist in the graph");
  }
  if (opMap_.contains(newName)) {
    throwError("changeOpName", "Op ", newName, " already exists in the graph");
  }
  forgetTranslatedOp(oldName);
  forgetTranslatedOp(newName);
  op->setName(newName);
  opMap_[newName] = op;
  opMap_.erase(oldName);
}

// Does nothing when source has no defined encoding or target is not quantizable. Otherwise target
// takes source's data type, encoding and updateable flag.
void copyQuantInfo(const IrGraph::TensorPtr& source, const IrGraph::TensorPtr& target) {
  if (!source || !target) throwError("copyQuantInfo", "Invalid tensor");
  if (std::as_const(*source).getEncoding().type == ZIL_QUANTIZATION_ENCODING_UNDEFINED) return;
  if (!target->isQuantizable()) return;
  const IrQuantizationInfo quantInfo = std::as_const(*source).getEncoding();
  target->setQInfo(source->dataType(), quantInfo);
  target->setUpdateable(source->isUpdateable());
}

// first has priority. Example: with first undefined, second defined and bothWays false, neither
// tensor changes.
void IrGraph::syncQuantInfo(const TensorPtr& first, const TensorPtr& second, bool bothWays) {
  if (!first || !second) throwError("syncQuantInfo", "Invalid tensor");
  if (std::as_const(*first).getEncoding().type != ZIL_QUANTIZATION_ENCODING_UNDEFINED) {
    copyQuantInfo(first, second);
  } else if (std::as_const(*second).getEncoding().type != ZIL_QUANTIZATION_ENCODING_UNDEFINED &&
             bothWays) {
    copyQuantInfo(second, first);
  }
}

}  // namespace modeltools
