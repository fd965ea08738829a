// The functions behind the Python members of IrOp that have no op operation of their own: the
// hash, the attributes as a dictionary, the input names, the affinity text and the constant
// inputs as arrays.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::irgraph_wrapper_api {

// builtins.id of the op's own Python object.
pybind11::object opHash(const ops::IrOp& op);

// The Python value of one attribute: a NumPy array copy for a tensor, else int, float, bool or
// str by data type (FLOAT_16 is read as FLOAT_32 and UNDEFINED as STRING, which the typed
// getters refuse). std::runtime_error "operator(): Invalid attribute datatype: <name of the
// type> for attribute: <name>" for other scalar types, "operator(): Invalid attribute type:
// <kind> for attribute: <name>" for other kinds.
pybind11::object attributeToPython(const IrAttributes& attrs, const std::string& name,
                                   const IrAttribute& attribute);

// Name to Python value of every attribute in name order, but "packageName"; {} for an op
// without an attribute map.
pybind11::dict opAttrsDict(const ops::IrOp& op);
// The input tensors' names in input order.
pybind11::list opInputNames(const ops::IrOp& op);
// The affinity's text ("UNSET" for an op without the attribute or without a map).
std::string opAffinityString(const ops::IrOp& op);
// One NumPy array (a copy) per constant input, in input order.
pybind11::list opWeights(const ops::IrOp& op);

}  // namespace modeltools::irgraph_wrapper_api
