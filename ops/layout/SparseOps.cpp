#include "ops/layout/SparseOps.hpp"

#include <stdexcept>

#include "ir/IrTensor.hpp"
#include "ops/OpRegistration.hpp"
#include "ops/OpToolkit.hpp"

namespace modeltools::ops {

namespace {

const OpRegistration createSparseRegistration(CreateSparseOp::kType, &CreateSparseOp::create);
const OpRegistration getSparseIndicesRegistration(GetSparseIndicesOp::kType,
                                                  &GetSparseIndicesOp::create);
const OpRegistration getSparseValuesRegistration(GetSparseValuesOp::kType,
                                                 &GetSparseValuesOp::create);

constexpr const char* kNumSpecified = "num_specified_elements";

// (N, input 0's dims), refusing an input of rank 0, which has no element dims to describe.
std::pair<uint32_t, std::vector<uint32_t>> sparseInput(const IrOp& op, const char* prefix) {
  const char* method = "inferOutputShapes";
  const uint32_t count = op.getAttrs()->getAttr<uint32_t>(kNumSpecified);
  const auto input = requireInputs(op, 1, method)[0];
  if (input->dims().empty()) {
    throwError<std::invalid_argument>(method, prefix, op.getName(),
                                      " needs a sparse input of rank 1 or more, but ",
                                      input->name(), " has rank 0.");
  }
  return {count, input->dims()};
}

}  // namespace

std::vector<Zil_DataType_t> CreateSparseOp::outputDataTypes(const InputTypes& inputs, uint32_t) {
  return {inputs[1]};
}

void GetSparseIndicesOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNumSpecified);
}

std::vector<std::vector<uint32_t>> GetSparseIndicesOp::inferOutputShapes(const AxisOrderPtr&,
                                                                         uint32_t) {
  const auto [count, dims] = sparseInput(*this, "GetSparseIndicesOp ");
  return {{count, static_cast<uint32_t>(dims.size() - 1)}};
}

std::vector<Zil_DataType_t> GetSparseIndicesOp::outputDataTypes(const InputTypes&, uint32_t) {
  return {ZIL_DATATYPE_INT_32};
}

void GetSparseValuesOp::checkAttributes(IrAttributes& attrs) {
  attrs.assertAttrExists(kNumSpecified);
}

std::vector<std::vector<uint32_t>> GetSparseValuesOp::inferOutputShapes(const AxisOrderPtr&,
                                                                        uint32_t) {
  const auto [count, dims] = sparseInput(*this, "GetSparseValuesOp ");
  return {{count, dims.back()}};
}

}  // namespace modeltools::ops
