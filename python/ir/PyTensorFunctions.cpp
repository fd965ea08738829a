#include "python/ir/PyTensorFunctions.hpp"

#include <memory>
#include <sstream>
#include <utility>

#include "python/shared/ArrayIntake.hpp"
#include "python/shared/BindingConversions.hpp"
#include "python/shared/BindingTexts.hpp"
#include "python/shared/NumpyTypes.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// Held by a view: keeps the tensor alive, and gives a lent record back to it when the last view
// of the record is gone (record null: nothing to give back).
py::capsule viewLease(const std::shared_ptr<IrTensor>& tensor, const IrQuantizationInfo* lent) {
  struct Lease {
    std::shared_ptr<IrTensor> tensor;
    const IrQuantizationInfo* lent;
  };
  auto lease = std::make_unique<Lease>(Lease{tensor, lent});
  py::capsule held(lease.get(), [](void* leased) {
    const std::unique_ptr<Lease> ended(static_cast<Lease*>(leased));
    if (ended->lent != nullptr) ended->tensor->giveBackEncoding(*ended->lent);
  });
  (void)lease.release();
  return held;
}

}  // namespace

EncodingView encodingView(const std::shared_ptr<IrTensor>& tensor) {
  bool made = false;
  IrQuantizationInfo& record = tensor->lendEncoding(made);
  try {
    // The binding layer hands out the view that is alive already, if any.
    py::object view = py::cast(&record, py::return_value_policy::reference);
    if (view.ref_count() == 1) {
      py::detail::keep_alive_impl(view, viewLease(tensor, made ? &record : nullptr));
    }
    return {std::move(view)};
  } catch (...) {
    if (made) tensor->giveBackEncoding(record);
    throw;
  }
}

std::string shapeText(const IrTensorShape& shape) {
  std::ostringstream text;
  text << shape;
  return text.str();
}

std::string runtimeTensorTypeText(const IrTensor& tensor) {
  const Zil_TensorType_t type = zilTensorTypeOf(tensor);
  // The one runtime type whose short text here is not the runtime table's.
  if (type == ZIL_TENSOR_TYPE_UPDATEABLE_APP_READWRITE) return "UPDATEABLE_READWRITE";
  return zilTensorTypeToString(type);
}

std::string irTensorTypeText(const IrTensor& tensor) {
  return tensorTypeToString(tensorTypeOf(tensor));
}

bool isStaticTensorType(const IrTensor& tensor) {
  const Zil_TensorType_t type = zilTensorTypeOf(tensor);
  return type == ZIL_TENSOR_TYPE_STATIC || type == ZIL_TENSOR_TYPE_UPDATEABLE_STATIC;
}

IrStaticTensor::KeepAlive keepAliveOf(py::object owner) {
  return IrStaticTensor::KeepAlive(new py::object(std::move(owner)), [](py::object* held) {
    if (Py_IsInitialized() != 0) {
      py::gil_scoped_acquire gil;
      delete held;
    } else {
      held->release();  // the interpreter is gone: nothing left to release the object to
      delete held;
    }
  });
}

std::shared_ptr<IrStaticTensor> staticTensorFromArray(const std::string& name,
                                                      const std::vector<uint32_t>& dims,
                                                      const py::array& data,
                                                      Zil_DataType_t dataType) {
  constexpr const char* kMethod = "IrStaticTensor";
  const ArrayIntake intake = intakeArray(data, kMethod);
  checkDimsMatchArray(intake, dims, name, kMethod);
  // A scalar (a 0-d array, which the check above has matched against no dims) is taken as the
  // graph's add_static_tensor takes the same array.
  return copiedStaticTensor(name, dims, intake.byteSize, intake.data(), dataType);
}

void updateStaticTensorData(
    IrStaticTensor& tensor,
    const py::array_t<float, py::array::c_style | py::array::forcecast>& data) {
  // The conversion above made a C-ordered float32 array; the intake checks its size.
  const ArrayIntake intake = intakeArray(data, "updateData");
  tensor.updateData(intake.data(), intake.byteSize, false);
}

std::shared_ptr<ExternalDataInfo> externalDataInfo(const std::string& path, uint64_t offset,
                                                   uint64_t length,
                                                   const std::vector<uint64_t>& dims,
                                                   const py::dtype& dtype) {
  const Zil_DataType_t dataType = numpyDtypeToDataType(dtype, false);
  return std::make_shared<ExternalDataInfo>(ExternalDataInfo{path, offset, length, dims, dataType});
}

}  // namespace modeltools::irgraph_wrapper_api
