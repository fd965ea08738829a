/*
 * Shared helpers for the op builders: a null graph check that throws before anything is built, and
 * the one addOp call every builder ends with.
 */
#include "graph/builders/BuilderSupport.hpp"

#include <stdexcept>

#include "ir/IrAttribute.hpp"

namespace modeltools::ops {

void requireGraph(const std::shared_ptr<IrGraph>& graph, const char* method) {
  if (!graph) throwError<std::invalid_argument>(method, "Invalid graph");
}

void appendToGraph(IrGraph& graph, const std::shared_ptr<IrOp>& op,
                   const std::vector<std::string>& inputNames,
                   const std::vector<std::string>& outputNames) {
  // -1 appends the op at the end, and false turns validation off.
  graph.addOp(op, inputNames, outputNames, std::vector<AxisFormat>{}, -1, false);
}

}  // namespace modeltools::ops
