// Builders that create an op from plain values and add it to a graph in one call: each makes a
// fresh attribute map, constructs the op with its checking (name, attributes) constructor and
// appends it with IrGraph::addOp (no output axis formats, validation off), which links the named
// inputs, canonicalises the op, infers its outputs and creates the missing output tensors. They
// return nothing; every failure of the op or of the graph passes out unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modeltools {
class IrGraph;
}

namespace modeltools::ops {

// "perm": a UINT_32 tensor named "perm" holding the permutation.
void addTransposeOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                    const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames, const std::vector<uint32_t>& perm);

// "shape": an INT_32 tensor named "shape" holding the entries, supplemental usage.
void addReshapeOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                  const std::vector<std::string>& inputNames,
                  const std::vector<std::string>& outputNames, const std::vector<int32_t>& shape);

// "axis": the INT_32 axis (negative counts back from the first input's rank).
void addConcatOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                 const std::vector<std::string>& inputNames,
                 const std::vector<std::string>& outputNames, int32_t axis);

// "stride" and "dilation": UINT_32 tensors of dims [2]; "pad_amount": UINT_32 [2, 2] from two
// [begin, end] pairs (height, then width); "group". The lists must have exactly those lengths
// (std::invalid_argument "addConv2dOp: ..." otherwise, before anything is built).
void addConv2dOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                 const std::vector<std::string>& inputNames,
                 const std::vector<std::string>& outputNames, const std::vector<uint32_t>& stride,
                 const std::vector<std::vector<uint32_t>>& paddings, uint32_t group,
                 const std::vector<uint32_t>& dilation);

// "operation": the UINT_32 code of the operation name ("ABS" .. "SQRT", exact and
// case-sensitive); another name gives std::runtime_error "addElementWiseUnaryOp: Got
// unsupported Elementwise Unary op <name>" before anything is made.
void addElementWiseUnaryOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                           const std::vector<std::string>& inputNames,
                           const std::vector<std::string>& outputNames,
                           const std::string& operation);

// "axis" (INT_32, resolved by the graph's canonicalisation) and "beta" (FLOAT_32).
void addSoftmaxOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                  const std::vector<std::string>& inputNames,
                  const std::vector<std::string>& outputNames, int32_t axis, float beta);

}  // namespace modeltools::ops
