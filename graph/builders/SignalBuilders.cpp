/*
 * Adds an STFT op to an IR graph. The frame length, frame step and one-sided flag are packed into
 * a new attribute set under the op's own keys, and the op built from that set is appended with the
 * given input and output tensor names.
 */
#include "graph/IrGraph.hpp"
#include "graph/builders/BuilderSupport.hpp"
#include "graph/builders/OpBuilders.hpp"
#include "ops/conv/STFTOp.hpp"

namespace modeltools::ops {

void addSTFTOp(const std::shared_ptr<IrGraph>& graph, const std::string& opName,
               const std::vector<std::string>& inputNames,
               const std::vector<std::string>& outputNames, uint32_t frameLength,
               uint32_t frameStep, bool onesided) {
  requireGraph(graph, "addSTFTOp");
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<uint32_t>(STFTOp::kFrameLength, frameLength);
  attrs->add<uint32_t>(STFTOp::kFrameStep, frameStep);
  attrs->add<bool>(STFTOp::kOnesided, onesided);
  appendToGraph(*graph, std::make_shared<STFTOp>(opName, attrs), inputNames, outputNames);
}

}  // namespace modeltools::ops
