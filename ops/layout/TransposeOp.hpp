// Transpose: output axis i is input axis perm[i], perm being the permutation held in the
// attribute "perm" (a one-dimensional tensor of 32-bit integers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"

namespace modeltools::ops {

class TransposeOp : public IrOp {
 public:
  static constexpr const char* kType = "Transpose";
  static constexpr const char* kPerm = "perm";

  // Requires "perm".
  TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs);
  // A new attribute map holding only "perm": a UINT_32 tensor named <name>_perm holding the
  // permutation; then the (name, attributes) constructor.
  TransposeOp(const std::string& name, const std::vector<uint32_t>& perm);
  // These two check nothing; a missing "perm" surfaces in the first reader.
  TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
              const TensorList& inputs);
  TransposeOp(const std::string& name, const std::shared_ptr<IrAttributes>& attrs,
              const TensorList& inputs, const TensorList& outputs);

  static std::shared_ptr<IrOp> create(const std::string& name, std::shared_ptr<IrAttributes> attrs,
                                      const TensorList& inputs, const TensorList& outputs);

  // Negative entries count back from the input rank; "perm" becomes a UINT_32 tensor of the same
  // name. Nothing is range-checked here.
  void canonicalizeOp(uint32_t numOutputs) override;
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr& axisOrder,
                                                       uint32_t numOutputs) override;
  // The input shape permuted by "perm", dynamic axes moving with their extents.
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                     uint32_t numOutputs) override;
  // The output's format from the stored input format and the permutation (NCHW with
  // [0, 2, 3, 1] gives NHWC, ...); NONTRIVIAL for every pair without a rule.
  void populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                 const std::map<std::string, InputEncoding>& inputEncodings,
                                 bool timeSeries) override;

  // One input, a one-dimensional "perm" as long as the input rank, holding each axis once;
  // std::invalid_argument on the first failure.
  void checkOrderAndInput();

 private:
  // Input 0; an op without inputs is refused as checkOrderAndInput refuses it.
  std::shared_ptr<IrTensor> firstInput(const char* method) const;
  // The number of "perm" entries: its first extent (a dimensionless "perm" is refused).
  uint32_t permLength(const char* method) const;
  std::vector<uint32_t> readPerm(const char* method) const;
};

}  // namespace modeltools::ops
