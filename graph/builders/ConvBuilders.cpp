/*
 * Builds a 2D convolution op. Every list length is checked first, so a malformed call throws
 * std::invalid_argument before any attribute or op exists. Stride, padding and dilation then
 * become UINT_32 tensors, and the op is appended through appendToGraph.
 */
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ops/OpToolkit.hpp"
#include "graph/builders/BuilderSupport.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/conv/Conv2dOps.hpp"

namespace modeltools::ops {

namespace {

// what names the list and its unit ("stride needs 2 values", ...).
void requireTwo(std::size_t length, const std::string& what, const char* unit) {
  // The message reports the length actually received, so a three-value stride says 3 were given.
  if (length != 2) {
    throwError<std::invalid_argument>("addConv2dOp", what, " needs 2 ", unit, ", but ", length,
                                      " were given.");
  }
}

}  // namespace

void addConv2dOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                 const std::vector<std::string>& inputNames,
                 const std::vector<std::string>& outputNames, const std::vector<uint32_t>& stride,
                 const std::vector<std::vector<uint32_t>>& paddings, uint32_t group,
                 const std::vector<uint32_t>& dilation) {
  requireGraph(graph, "addConv2dOp");
  requireTwo(stride.size(), ConvOp::kStride, "values");
  requireTwo(paddings.size(), "paddings", "[begin, end] pairs");
  // Runs only after the pair count passed, so each pair is checked and the indexing of [0] and [1]
  // below cannot go out of range.
  for (std::size_t axis = 0; axis < paddings.size(); ++axis) {
    requireTwo(paddings[axis].size(), "padding pair " + std::to_string(axis), "values");
  }
  requireTwo(dilation.size(), ConvOp::kDilation, "values");

  auto attrs = std::make_shared<IrAttributes>();
  attrs->add(ConvOp::kStride, makeUint32Tensor(ConvOp::kStride, {2}, stride));
  // Flattened row by row to match dims [2, 2]: height begin, height end, width begin, width end.
  // For example, {{1, 2}, {3, 4}} gives 1, 2, 3, 4.
  attrs->add(ConvOp::kPadAmount,
             makeUint32Tensor(ConvOp::kPadAmount, {2, 2},
                              {paddings[0][0], paddings[0][1], paddings[1][0], paddings[1][1]}));
  attrs->add<uint32_t>(ConvOp::kGroup, group);
  attrs->add(ConvOp::kDilation, makeUint32Tensor(ConvOp::kDilation, {2}, dilation));
  appendToGraph(*graph, std::make_shared<Conv2dOp>(opName, attrs), inputNames, outputNames);
}

}  // namespace modeltools::ops
