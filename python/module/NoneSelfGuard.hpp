// Calling a bound member on its class with None in place of the object (IrOp.name.fget(None),
// IrTensor.dims(None)) would hand the C++ member a null object. The guard marks the first
// argument of every method and property accessor of the module's classes as not accepting
// None, so such a call fails overload resolution with TypeError instead. Likewise an object
// made by Cls.__new__(Cls) without __init__ holds no C++ object at all: every function of the
// module (methods, accessors, static and module functions; constructors excepted) refuses such
// an argument with TypeError before the binding layer would hand on its null object.
#pragma once

#include <pybind11/pybind11.h>

namespace modeltools::irgraph_wrapper_api {

// Applies the guard to every class registered on the module so far. Runs once, at the end of
// the module's registrations.
void rejectNoneSelf(pybind11::module_& module);

}  // namespace modeltools::irgraph_wrapper_api
