// The one way bytes of a NumPy array enter the IR. Whatever layout the caller's array has, the
// bytes handed on are C-contiguous, aligned and in native byte order, and their extents and
// size fit the IR's 32-bit fields.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zil/ZilTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

struct ArrayIntake {
  // The caller's array when it already had the layout, else a C-ordered copy in native byte
  // order. It keeps the bytes alive.
  pybind11::array array;
  // One extent per axis (none for a 0-d array).
  std::vector<uint32_t> dims;
  // Element count times item size.
  uint32_t byteSize = 0;
  uint32_t itemSize = 0;
  // The data type that `array`'s dtype names (ZIL_DATATYPE_UNDEFINED when none).
  Zil_DataType_t dataType = ZIL_DATATYPE_UNDEFINED;

  const void* data() const { return array.data(); }
};

// Whether the array is one C-contiguous, aligned block in native byte order: the layout whose
// bytes are taken as they are.
bool hasIntakeLayout(const pybind11::array& array);
// Whether the dtype's elements hold Python objects.
bool holdsObjects(const pybind11::dtype& dtype);

// The array's extents, one per axis. std::invalid_argument "<method>: Extent <e> of axis <i>
// does not fit in 32 bits" for a larger extent.
std::vector<uint32_t> arrayDims(const pybind11::array& array, const char* method);

// Takes the array's bytes. Failures are std::invalid_argument with method's name in front:
// "Arrays of Python objects cannot be taken as tensor data" for dtypes that hold objects,
// "Extent <e> of axis <i> does not fit in 32 bits", "Array data of <n> bytes do not fit in 32
// bits".
ArrayIntake intakeArray(const pybind11::array& array, const char* method);

// Checks that dims describe exactly the intake's bytes (product of dims times the item size;
// no dims count as one element). std::invalid_argument "<method>: Dims [<dims>] of tensor
// <name> describe <m> bytes but the array holds <n>" otherwise.
void checkDimsMatchArray(const ArrayIntake& intake, const std::vector<uint32_t>& dims,
                         const std::string& name, const char* method);

}  // namespace modeltools::irgraph_wrapper_api
