/*
 * Builds IR values from Python ones. tensorFromArr passes an array through intakeArray, checks the
 * given dims against its bytes and copies them into a new IrStaticTensor. arrayByteSize uses the
 * same intake but accepts only arrays that needed no copy. createTransform turns a kind and a
 * parameter dictionary into a transform, or prints one refusal line and gives an empty pointer.
 */
#include "python/shared/BindingConversions.hpp"

#include <pybind11/stl.h>

#include <iostream>
#include <stdexcept>

#include "ir/IrAttribute.hpp"
#include "platform/DataTypeUtils.hpp"
#include "python/shared/ArrayIntake.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

std::vector<uint32_t> shapeFromArray(const py::array& array) {
  // The method name given to arrayDims becomes the prefix of its overflow error.
  return arrayDims(array, "shapeFromArray");
}

std::shared_ptr<IrStaticTensor> copiedStaticTensor(const std::string& name,
                                                   const std::vector<uint32_t>& dims,
                                                   uint32_t byteSize, const void* data,
                                                   Zil_DataType_t dataType) {
  if (!dims.empty()) return std::make_shared<IrStaticTensor>(name, dims, byteSize, data, dataType);
  auto tensor = std::make_shared<IrStaticTensor>(name, dims, byteSize, nullptr, dataType);
  tensor->copyData(data, byteSize);
  return tensor;
}

std::shared_ptr<IrStaticTensor> tensorFromArr(const std::string& name, const py::array* array,
                                              const std::vector<uint32_t>& dims) {
  // Checked before the intake, so that a null array fails with the tensor's name instead of being
  // dereferenced.
  if (array == nullptr) throwError("tensorFromArr", "Error got nullptr for tensor", name);
  const ArrayIntake intake = intakeArray(*array, "tensorFromArr");
  checkDimsMatchArray(intake, dims, name, "tensorFromArr");
  // intake.data() points into intake.array, which stays alive until this function returns, by
  // which time the tensor holds its own copy.
  return copiedStaticTensor(name, dims, intake.byteSize, intake.data(), intake.dataType);
}

std::shared_ptr<IrStaticTensor> tensorFromArr(const std::string& name, const py::array* array) {
  // Unlike the three-argument form, a null array here is not an error.
  if (array == nullptr) return nullptr;
  return tensorFromArr(name, array, shapeFromArray(*array));
}

std::pair<uint32_t, const void*> arrayByteSize(const py::array& array) {
  const ArrayIntake intake = intakeArray(array, "arrayByteSize");
  // A different object means the intake had to copy. The error is raised instead of handing out a
  // pointer into that copy, which only the local intake holds.
  if (!intake.array.is(array)) {
    throwError<std::invalid_argument>(
        "arrayByteSize", "The array's bytes are not one C-contiguous block in native byte order");
  }
  return {intake.byteSize, intake.data()};
}

namespace {

std::shared_ptr<BaseTransform> refuseTransform(const char* text) {
  // std::endl flushes, so the refusal line appears even when output is buffered.
  std::cout << "createTransform: " << text << std::endl;
  return nullptr;
}

// A transform over the list under key, or an empty pointer after the refusal line.
template <typename TransformT>
std::shared_ptr<BaseTransform> listTransform(const py::dict& params, const char* key,
                                             const char* missingText, const char* invalidText) {
  if (!params.contains(key)) return refuseTransform(missingText);
  py::object value = params[key];
  // Only a real list passes: a tuple such as (1, 2) is refused as invalid even though it could be
  // cast.
  if (!py::isinstance<py::list>(value)) return refuseTransform(invalidText);
  return std::make_shared<TransformT>(value.cast<std::vector<uint32_t>>());
}

}  // namespace

std::shared_ptr<BaseTransform> createTransform(TransformType kind, const py::dict& params) {
  switch (kind) {
    case TransformType::TRANSFORM_CAST: {
      if (!params.contains("datatype")) {
        return refuseTransform("Cast Transform does not contain datatype attribute");
      }
      py::object value = params["datatype"];
      // A datatype given as anything but str, for example an integer, is refused rather than
      // converted.
      if (!py::isinstance<py::str>(value)) {
        return refuseTransform("Invalid datatype value in Cast Transform");
      }
      return std::make_shared<CastTransform>(value.cast<std::string>());
    }
    case TransformType::TRANSFORM_RESHAPE:
      return listTransform<ReshapeTransform>(params, "shape",
                                             "Reshape Transform does not contain shape attribute",
                                             "Invalid shape value in Reshape Transform");
    case TransformType::TRANSFORM_TRANSPOSE:
      return listTransform<TransposeTransform>(
          params, "perm", "Transpose Transform does not contain perm attribute",
          "Invalid perm value in Transpose Transform");
    // Every other kind takes the refusal path.
    default:
      return refuseTransform("Encountered unsupported Transform type and cannot be tracked");
  }
}

}  // namespace modeltools::irgraph_wrapper_api
