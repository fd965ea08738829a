/*
 * Registers BaseTransform as an opaque handle type and TransformManager, which Python can
 * construct and drive. Both use std::shared_ptr holders, so transforms and managers passed between
 * Python and C++ share ownership.
 */
#include "python/ir/PyTransforms.hpp"

#include <pybind11/stl.h>

#include <memory>

#include "ir/TransformManager.hpp"
#include "ir/Transforms.hpp"
#include "python/graph/PyIrGraphFunctions.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

void defineTransformClasses(py::module_& module) {
  // An opaque handle: the concrete transforms have no Python classes and no constructor.
  py::class_<BaseTransform, std::shared_ptr<BaseTransform>>(module, "BaseTransform");
  // Besides track_transform, each method binds a TransformManager member directly; copy_from and
  // move_from take another manager as their source.
  py::class_<TransformManager, std::shared_ptr<TransformManager>>(
      module, "TransformManager", "Class for tracking transformations on static tensors")
      .def(py::init<>())
      .def("track_transform", &trackTransform, PythonStdout())
      .def("add_transform", &TransformManager::addTransform)
      .def("populate_transforms", &TransformManager::populateTransforms)
      .def("fetch_transforms", &TransformManager::fetchTransforms)
      .def("serialize_transforms", &TransformManager::serializeTransforms)
      .def("copy_from", &TransformManager::copyFrom)
      .def("move_from", &TransformManager::moveFrom);
}

}  // namespace modeltools::irgraph_wrapper_api
