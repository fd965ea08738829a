// What the op builders share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::ops {

// std::invalid_argument "<method>: Invalid graph" for an empty graph pointer.
void requireGraph(const std::shared_ptr<IrGraph>& graph, const char* method);

// IrGraph::addOp with the named tensors, no output axis formats, appended, validation off.
void appendToGraph(IrGraph& graph, const std::shared_ptr<IrOp>& op,
                   const std::vector<std::string>& inputNames,
                   const std::vector<std::string>& outputNames);

}  // namespace modeltools::ops
