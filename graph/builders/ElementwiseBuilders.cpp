/*
 * Builders for single-input elementwise ops: a unary op whose operation name is turned into a
 * numeric code, and softmax with scalar axis and beta attributes. Both append through
 * appendToGraph, so the graph does input linking, output inference and output tensor creation.
 */
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "graph/builders/BuilderSupport.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/elementwise/ElementwiseUnaryOp.hpp"
#include "ops/elementwise/SoftmaxOps.hpp"

namespace modeltools::ops {

void addElementWiseUnaryOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                           const std::vector<std::string>& inputNames,
                           const std::vector<std::string>& outputNames,
                           const std::string& operation) {
  const auto code = ElementwiseUnaryOp::operationCode(operation);
  // The name is checked before the graph, so an unsupported operation is what gets reported even
  // when the graph pointer is also null.
  if (!code) {
    throwError<std::runtime_error>("addElementWiseUnaryOp", "Got unsupported Elementwise Unary op ",
                                   operation);
  }
  requireGraph(graph, "addElementWiseUnaryOp");
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<uint32_t>(ElementwiseUnaryOp::kOperation, *code);
  appendToGraph(*graph, std::make_shared<ElementwiseUnaryOp>(opName, attrs), inputNames,
                outputNames);
}

void addSoftmaxOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                  const std::vector<std::string>& inputNames,
                  const std::vector<std::string>& outputNames, int32_t axis, float beta) {
  requireGraph(graph, "addSoftmaxOp");
  auto attrs = std::make_shared<IrAttributes>();
  // The axis is stored as given, negative values included, and resolving it is left to the graph's
  // canonicalisation.
  attrs->add<int32_t>(SoftmaxOp::kAxis, axis);
  attrs->add<float>(SoftmaxOp::kBeta, beta);
  appendToGraph(*graph, std::make_shared<SoftmaxOp>(opName, attrs), inputNames, outputNames);
}

}  // namespace modeltools::ops
