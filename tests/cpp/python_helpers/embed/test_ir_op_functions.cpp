/*
 * Tests the helpers that present an IR op to Python: opAttrsDict turning an op's attributes into a
 * dict, the errors it raises for attributes it cannot read, and an op's input names, static
 * weights and affinity text. Each op is built directly with a fresh attribute set, and
 * attrsDictError wraps a single attribute named k so that its conversion message can be compared.
 */
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ops/IrOp.hpp"
#include "python/ops/PyIrOpFunctions.hpp"

namespace py = pybind11;
using namespace modeltools;
using namespace modeltools::irgraph_wrapper_api;
using ops::IrOp;

namespace {

constexpr auto CORE = IrAttrUsageType::IR_ATTR_USAGE_CORE;

std::shared_ptr<IrStaticTensor> floatTensor(const std::string& name,
                                            const std::vector<uint32_t>& dims,
                                            const std::vector<float>& values) {
  // The data size is four bytes per float, so it always matches the value count.
  return std::make_shared<IrStaticTensor>(name, dims, static_cast<uint32_t>(values.size() * 4),
                                          values.data(), ZIL_DATATYPE_FLOAT_32);
}

std::shared_ptr<IrOp> opWith(const std::shared_ptr<IrAttributes>& attrs) {
  return std::make_shared<IrOp>("op", "t", attrs);
}

// Returns the runtime_error text from converting an op whose only attribute is the given one, or a
// marker string if the conversion succeeds.
std::string attrsDictError(const IrAttribute& attribute) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->addAttribute("k", attribute);
  try {
    opAttrsDict(*opWith(attrs));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no exception>";
}

TEST(OpAttrsDict, TensorAttributesBecomeArrays) {
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add("weights", floatTensor("w", {2, 2}, {1, 2, 3, 4}), CORE);
  attrs->add<std::string>("packageName", "pelo.vonk", CORE);
  // Only one entry comes back: the string attribute is left out while the tensor attribute becomes
  // a 2-D array.
  py::dict values = opAttrsDict(*opWith(attrs));
  ASSERT_EQ(values.size(), 1u);
  py::array weights = values["weights"];
  EXPECT_EQ(weights.ndim(), 2);
  EXPECT_TRUE(weights.attr("tolist")().equal(py::eval("[[1.0, 2.0], [3.0, 4.0]]")));
}

TEST(OpAttrsDict, RefusedScalars) {
  // Stored with codes the typed getters do not read.
  EXPECT_EQ(attrsDictError(IrAttribute(ZIL_DATATYPE_FLOAT_16, ZIL_PARAMTYPE_SCALAR, CORE)),
            "getAttr: Invalid requested type: ZIL_DATATYPE_FLOAT_32 for attr: k with type: "
            "ZIL_DATATYPE_FLOAT_16");
  // An UNDEFINED scalar is read with the string getter, which refuses it just as the float getter
  // refuses the FLOAT_16 scalar above; both messages name the requested and the stored type.
  EXPECT_EQ(attrsDictError(IrAttribute(ZIL_DATATYPE_UNDEFINED, ZIL_PARAMTYPE_SCALAR, CORE)),
            "getAttr: Invalid requested type: ZIL_DATATYPE_STRING for attr: k with type: "
            "ZIL_DATATYPE_UNDEFINED");
  // SFIXED_POINT_8 gets past the getters and is refused where the conversion dispatches on data
  // type.
  EXPECT_EQ(attrsDictError(IrAttribute(ZIL_DATATYPE_SFIXED_POINT_8, ZIL_PARAMTYPE_SCALAR, CORE)),
            "operator(): Invalid attribute datatype: ZIL_DATATYPE_SFIXED_POINT_8 for attribute: k");
  // A param type outside the known ones is refused, with its number in the message.
  EXPECT_EQ(attrsDictError(IrAttribute(ZIL_DATATYPE_INT_32, static_cast<Zil_ParamType_t>(5), CORE)),
            "operator(): Invalid attribute type: 5 for attribute: k");
  // A tensor attribute whose tensor's data are shorter than its dims.
  const float two[] = {1, 2};
  auto shortTensor = std::make_shared<IrStaticTensor>("s", std::vector<uint32_t>{3}, 8u, two,
                                                      ZIL_DATATYPE_FLOAT_32);
  // Dims {3} of float32 need 12 bytes but only 8 were given, so the conversion refuses instead of
  // reading past the data.
  EXPECT_EQ(attrsDictError(IrAttribute(shortTensor, CORE)),
            "staticTensorToNumpy: Tensor s holds 8 bytes of data but its dims need 12");
}

TEST(OpBindings, InputNamesAndWeights) {
  auto op = opWith(std::make_shared<IrAttributes>());
  auto plain =
      std::make_shared<IrTensor>("x", std::vector<uint32_t>{2}, ZIL_DATATYPE_FLOAT_32,
                                 AxisFormat::ANY, IR_TENSOR_TYPE_NATIVE, std::vector<uint32_t>{});
  auto weight = floatTensor("w", {2}, {5, 6});
  op->setInputTensors({plain, weight, weight});
  EXPECT_TRUE(opInputNames(*op).equal(py::eval("['x', 'w', 'w']")));
  // Two weights: the native tensor x is left out, and w counts once for each of the two inputs it
  // fills.
  py::list weights = opWeights(*op);
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_TRUE(weights[1].attr("tolist")().equal(py::eval("[5.0, 6.0]")));
  // Before setOpAffinity the text is UNSET, and the text for VOQ_FIXED_TF differs from the
  // enumerator's name.
  EXPECT_EQ(opAffinityString(*op), "UNSET");
  op->setOpAffinity(ops::IrOpAffinity::VOQ_FIXED_TF);
  EXPECT_EQ(opAffinityString(*op), "VOQ_FIXED8_TF");
}

}  // namespace
