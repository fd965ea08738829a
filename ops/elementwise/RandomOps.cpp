/*
 * Implements three ops whose output shape comes from input 0 and registers a factory for each
 * under its kType. The random-normal op reads the output shape out of the data held by a static
 * input 0, decoding the stored integers by their data type through extentsOf, which refuses any
 * value that cannot be a 32-bit extent. The uniform and rotary ops copy input 0's dims instead.
 * checkAttributes supplies the float or bool defaults when they are absent.
 */
#include "ops/elementwise/RandomOps.hpp"

#include <limits>
#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/elementwise/ElementwiseUnaryOp.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration normalRegistration(RandomNormalLikeOp::kType, &RandomNormalLikeOp::create);
const OpRegistration uniformRegistration(RandomUniformLikeOp::kType, &RandomUniformLikeOp::create);
const OpRegistration rotaryRegistration(RotaryEmbeddingOp::kType, &RotaryEmbeddingOp::create);

// Every element of the shape tensor as T, each checked to be an extent of 32 bits.
template <typename T>
std::vector<uint32_t> extentsOf(const IrOp& op, const IrStaticTensor& shape) {
  const uint32_t count = shape.elements();
  std::vector<uint32_t> dims;
  dims.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const T value = shape.getElement<T>(i);
    // A negative value converts to a value past 32 bits.
    if (static_cast<uint64_t>(value) > std::numeric_limits<uint32_t>::max()) {
      throwError<std::invalid_argument>("inferOutputShapes", "RandomNormalLikeOp ", op.getName(),
                                        " shape tensor ", shape.name(), " holds ", value,
                                        " at index ", i, ", which is not a valid extent.");
    }
    // The cast is exact once the check has passed.
    dims.push_back(static_cast<uint32_t>(value));
  }
  return dims;
}

}  // namespace

void RandomNormalLikeOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<float>("mean", 0.0F);
  attrs.addIfAbsent<float>("scale", 1.0F);
}

std::vector<std::vector<uint32_t>> RandomNormalLikeOp::inferOutputShapes(const AxisOrderPtr&,
                                                                         uint32_t) {
  const auto input = requireInputs(*this, 1, "inferOutputShapes")[0];
  const auto shape = std::dynamic_pointer_cast<IrStaticTensor>(input);
  // Both tests are needed: the tensor must report itself static and must really be an
  // IrStaticTensor, the type whose data getElement reads.
  if (!input->isStatic() || !shape) {
    throwError<std::runtime_error>(
        "inferOutputShapes",
        "Input 0 is expected to be static tensor with shape data of source op input");
  }
  shape->elements();  // refuses a shape tensor with dynamic axes
  // The data is loaded before the switch, so extentsOf reads the stored values.
  shape->ensureData();
  // Only these four integer types are decoded; any other data type is refused with its enum name.
  switch (shape->dataType()) {
    case ZIL_DATATYPE_INT_32:
      return {extentsOf<int32_t>(*this, *shape)};
    case ZIL_DATATYPE_UINT_32:
      return {extentsOf<uint32_t>(*this, *shape)};
    case ZIL_DATATYPE_INT_64:
      return {extentsOf<int64_t>(*this, *shape)};
    case ZIL_DATATYPE_UINT_64:
      return {extentsOf<uint64_t>(*this, *shape)};
    default:
      throwError<std::invalid_argument>(
          "inferOutputShapes", "RandomNormalLikeOp ", getName(), " shape tensor ", shape->name(),
          " has data type ", dataTypeToEnumName(shape->dataType()),
          ", but ZIL_DATATYPE_INT_32, ZIL_DATATYPE_UINT_32, ZIL_DATATYPE_INT_64 or "
          "ZIL_DATATYPE_UINT_64 is needed.");
  }
}

void RandomUniformLikeOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<float>("low", 0.0F);
  attrs.addIfAbsent<float>("high", 1.0F);
}

std::vector<std::vector<uint32_t>> RandomUniformLikeOp::inferOutputShapes(const AxisOrderPtr&,
                                                                          uint32_t) {
  // Unlike RandomNormalLike, input 0's own dims are used here, not the values it holds.
  return firstInputDims(*this, "inferOutputShapes");
}

void RotaryEmbeddingOp::checkAttributes(IrAttributes& attrs) {
  attrs.addIfAbsent<bool>("interleaved", false);
}

std::vector<std::vector<uint32_t>> RotaryEmbeddingOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  return firstInputDims(*this, "inferOutputShapes");
}

}  // namespace modeltools::ops
