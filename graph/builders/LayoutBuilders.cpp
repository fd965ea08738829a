/*
 * Builders for transpose, reshape and concat ops. Each checks the graph, stores its parameters in
 * a fresh attribute map and appends the op through appendToGraph. List parameters become
 * one-dimensional tensors whose single dim is the list length.
 */
#include <stdexcept>

#include "graph/IrGraph.hpp"
#include "ops/OpToolkit.hpp"
#include "graph/builders/BuilderSupport.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/layout/ConcatOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "ops/layout/TransposeOp.hpp"

namespace modeltools::ops {

void addTransposeOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                    const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames,
                    const std::vector<uint32_t>& perm) {
  requireGraph(graph, "addTransposeOp");
  auto attrs = std::make_shared<IrAttributes>();
  // The dims are the list length narrowed to uint32_t, so perm {0, 2, 1} gives a tensor of dims
  // [3].
  attrs->add(TransposeOp::kPerm,
             makeUint32Tensor(TransposeOp::kPerm, {static_cast<uint32_t>(perm.size())}, perm),
             IrAttrUsageType::IR_ATTR_USAGE_CORE);
  appendToGraph(*graph, std::make_shared<TransposeOp>(opName, attrs), inputNames, outputNames);
}

void addReshapeOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                  const std::vector<std::string>& inputNames,
                  const std::vector<std::string>& outputNames, const std::vector<int32_t>& shape) {
  requireGraph(graph, "addReshapeOp");
  auto attrs = std::make_shared<IrAttributes>();
  // Entries stay signed, so negative values are kept as they are, and unlike perm this attribute
  // is marked supplemental.
  attrs->add(ReshapeOp::kShape,
             makeInt32Tensor(ReshapeOp::kShape, {static_cast<uint32_t>(shape.size())}, shape),
             IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
  appendToGraph(*graph, std::make_shared<ReshapeOp>(opName, attrs), inputNames, outputNames);
}

void addConcatOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
                 const std::vector<std::string>& inputNames,
                 const std::vector<std::string>& outputNames, int32_t axis) {
  requireGraph(graph, "addConcatOp");
  auto attrs = std::make_shared<IrAttributes>();
  // The axis is stored unresolved, and a negative value counts back from the first input's rank.
  attrs->add<int32_t>(ConcatOp::kAxis, axis);
  appendToGraph(*graph, std::make_shared<ConcatOp>(opName, attrs), inputNames, outputNames);
}

}  // namespace modeltools::ops
