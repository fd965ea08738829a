// What IrGraph::accept calls: once per graph input tensor, then once per op in execution order.
// The returned texts are not used by accept.
#pragma once

#include <memory>
#include <string>

namespace modeltools {

class IrTensor;
namespace ops {
class IrOp;
}

class IrGraphVisitor {
 public:
  virtual ~IrGraphVisitor() = default;
  virtual std::string visitGraphInput(const std::shared_ptr<IrTensor>& tensor, void* context) = 0;
  virtual std::string visitGraphOp(const std::shared_ptr<ops::IrOp>& op, void* context) = 0;
};

}  // namespace modeltools
