/*
 * Registers MatMul, defaults its two transpose flags to false, and infers its output shape (static
 * or dynamic) and a MAC count. inferOutputTensorShapes applies the requested transpositions to the
 * last two axes and checks the inner extents. It then takes M from input 0 and N from input 1, and
 * broadcasts the batch axes from the right while carrying dynamic flags along. Both shape
 * inference and macs go through matrixInputs, which demands two inputs of rank 2 or more.
 */
#include "ops/matrix/MatMulOp.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration registration(MatMulOp::kType, &MatMulOp::create);

// The shape with its last two axes exchanged, dynamic flags included.
IrTensorShape transposeLastTwo(const IrTensorShape& shape) {
  // This depends on rank >= 2, which matrixInputs ensures before any call. For example, rank 4
  // gives the order [0,1,3,2].
  std::vector<uint32_t> order(shape.rank());
  std::iota(order.begin(), order.end(), 0u);
  std::swap(order[order.size() - 2], order[order.size() - 1]);
  return shape.permute(order);
}

// The product of the extents before the last two.
WideExtent batchProduct(const std::vector<uint32_t>& dims) {
  return wideProduct(dims, 0, dims.size() - 2);
}

}  // namespace

void MatMulOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>(kTransposeIn0, false);
  attrs.addIfAbsent<bool>(kTransposeIn1, false);
}

IrOp::TensorList MatMulOp::matrixInputs(const char* method) const {
  const auto inputs = requireInputs(*this, 2, method);
  for (size_t i = 0; i < 2; ++i) {
    if (inputs[i]->shape().rank() < 2) {
      throwError<std::invalid_argument>(method, "MatMulOp ", getName(), " error: Input", i,
                                        " must have rank 2 or more, but has rank ",
                                        inputs[i]->shape().rank(), ".");
    }
  }
  return inputs;
}

std::vector<IrTensorShape> MatMulOp::inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) {
  const char* method = "inferOutputTensorShapes";
  const auto inputs = matrixInputs(method);
  // The input shapes are read in place; only a transposed input gets a shape of its own.
  std::optional<IrTensorShape> transposedA;
  std::optional<IrTensorShape> transposedB;
  if (getAttrs()->getAttr<bool>(kTransposeIn0)) transposedA = transposeLastTwo(inputs[0]->shape());
  if (getAttrs()->getAttr<bool>(kTransposeIn1)) transposedB = transposeLastTwo(inputs[1]->shape());
  const IrTensorShape& a = transposedA ? *transposedA : inputs[0]->shape();
  const IrTensorShape& b = transposedB ? *transposedB : inputs[1]->shape();
  const int64_t rankA = a.rank();
  const int64_t rankB = b.rank();

  // K must agree: a's last axis is compared with b's second-last, dynamic flag included. [5,3] x
  // [3,7] passes, and [5,3] x [4,7] is refused.
  if (!a.isEqualAt(rankA - 1, b, rankB - 2)) {
    throwError<std::invalid_argument>(method, "Improper input shapes received for ", getName(),
                                      " op. Input0 shape: ", a, " Input1 shape: ", b,
                                      ". Matrix multiply is not possible.");
  }

  const int64_t rank = std::max(rankA, rankB);
  std::vector<uint32_t> dims(rank, 0);
  std::set<uint32_t> dynamicAxes;
  const auto take = [&](int64_t o, const IrTensorShape& shape, int64_t k) {
    dims[o] = shape.dims()[k];
    if (shape.isDynamicDim(k)) dynamicAxes.insert(static_cast<uint32_t>(o));
  };
  // N comes from b's last axis and M from a's second-last, so a [2,1,5,3] and b [4,3,7] give
  // [..,5,7].
  take(rank - 1, b, rankB - 1);
  take(rank - 2, a, rankA - 2);

  int64_t i = rankA - 3;
  int64_t j = rankB - 3;
  int64_t o = rank - 3;
  // Batch axes are aligned from the right. A static 1 in a, or equal extents with equal dynamic
  // flags, takes b's axis; otherwise a static 1 in b takes a's axis; anything else is refused. In
  // the example, a's 1 against b's 4 gives 4.
  for (; i >= 0 && j >= 0; --i, --j, --o) {
    const uint32_t extentA = a.dims()[i];
    const uint32_t extentB = b.dims()[j];
    const bool dynamicA = a.isDynamicDim(i);
    const bool dynamicB = b.isDynamicDim(j);
    if ((extentA == 1 && !dynamicA) || (extentA == extentB && dynamicA == dynamicB)) {
      take(o, b, j);
    } else if (extentB == 1 && !dynamicB) {
      take(o, a, i);
    } else {
      throwError<std::invalid_argument>(method, "Unable to calculate output shapes for op ",
                                        getName(), " matrix multiply is not possible.");
    }
  }
  // Whichever input still has unmatched leading axes copies them unchanged; in the example, a's 2
  // fills axis 0, giving [2,4,5,7]. When both inputs are exhausted, max(i, j) is negative and
  // nothing is copied.
  const IrTensorShape& longer = i >= 0 ? a : b;
  for (int64_t k = std::max(i, j); k >= 0; --k, --o) take(o, longer, k);

  std::vector<IrTensorShape> shapes;
  shapes.emplace_back(std::move(dims), std::move(dynamicAxes));
  return shapes;
}

std::vector<std::vector<uint32_t>> MatMulOp::inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                               uint32_t numOutputs) {
  if (hasDynamicInput(*this)) {
    throwError<std::invalid_argument>("inferOutputShapes", "MatMulOp ", getName(),
                                      " has dynamic inputs. Use inferOutputTensorShapes instead.");
  }
  const auto shapes = inferOutputTensorShapes(axisOrder, numOutputs);
  if (shapes.empty()) {
    throwError("inferOutputShapes", "No output shapes infered for ", getName(), " op.");
  }
  return {shapes[0].dims()};
}

uint64_t MatMulOp::macs(const AxisOrderPtr&) {
  const auto inputs = matrixInputs("macs");
  const auto& a = inputs[0]->dims();
  const auto& b = inputs[1]->dims();
  // K is the contracted extent: a's second-last axis when input 0 is transposed, otherwise its
  // last. It is then combined with both batch products through cappedProduct. For example, a
  // [8,5,3] and b [8,3,7] give K 3 and batch extents 8 and 8.
  const uint32_t k = getAttrs()->getAttr<bool>(kTransposeIn0) ? a[a.size() - 2] : a.back();
  return checkedCount(cappedProduct(cappedProduct(k, batchProduct(a)), batchProduct(b)), "macs",
                      "MatMulOp", *this, "MAC count");
}

}  // namespace modeltools::ops
