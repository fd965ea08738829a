/*
 * Forwards each Python-facing query to the shared IrStaticTensor. The constructor refuses a null
 * pointer, so no member checks tensor_ again. data() builds its array through staticTensorToNumpy.
 */
#include "python/converter/PyIrStaticTensor.hpp"

#include <stdexcept>
#include <utility>

#include "platform/DataTypeUtils.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

PyIrStaticTensor::PyIrStaticTensor(std::shared_ptr<IrStaticTensor> tensor)
    : tensor_(std::move(tensor)) {
  if (!tensor_) throw std::invalid_argument("PyIrStaticTensor: Invalid tensor");
}

pybind11::array PyIrStaticTensor::data() { return staticTensorToNumpy(tensor_); }

std::vector<uint32_t> PyIrStaticTensor::dims() { return tensor_->dims(); }

// A byte count of zero or less from dataTypeStorageBytes is reported as 0 rather than being cast
// into a huge size_t.
size_t PyIrStaticTensor::elementSize() {
  const int64_t bytes = dataTypeStorageBytes(tensor_->dataType());
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

std::string PyIrStaticTensor::name() { return tensor_->name(); }

Zil_DataType_t PyIrStaticTensor::dataType() { return tensor_->dataType(); }

bool PyIrStaticTensor::isQuantized() { return tensor_->isQuantized(); }

IrQuantizationInfo& PyIrStaticTensor::getQInfo() { return tensor_->getEncoding(); }

}  // namespace modeltools::irgraph_wrapper_api
