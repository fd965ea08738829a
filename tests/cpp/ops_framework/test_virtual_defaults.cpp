/*
 * Checks what IrOp's virtual methods do when a class does not override them. The defaults covered
 * are zero MAC and parameter counts, the canonicalised flag, one output shape and one data type
 * per input, refusal of dynamic inputs, axis formats chosen from output rank, axis order and input
 * encodings, validation of name, type and links, and resizing outputs to the derived shapes. Two
 * small subclasses each override a single hook. They show that the base still runs its guard
 * around the shape rule and still drives resizing and linking through the override.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ops/IrOp.hpp"
#include "ops_framework/OpsTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_test;

namespace {

// Every op from this helper is named "g", which is why the error texts below contain "g[Gen]" and
// "op g".
std::shared_ptr<IrOp> genericOp(const std::string& type, const IrOp::TensorList& inputs,
                                const IrOp::TensorList& outputs) {
  return std::make_shared<IrOp>("g", type, std::make_shared<IrAttributes>(), inputs, outputs);
}

// Overrides only the static shape rule; the base inferOutputTensorShapes must still guard it.
class StaticShapeOp : public IrOp {
 public:
  using IrOp::IrOp;
  // Stays 0 whenever the base refuses the inputs before reaching the override.
  int calls = 0;
  // Returns {9, 9} whatever the inputs are, so a result of {9, 9} shows the override was reached.
  std::vector<std::vector<uint32_t>> inferOutputShapes(const AxisOrderPtr&, uint32_t) override {
    ++calls;
    return {{9, 9}};
  }
};

// Returns fixed shapes (dynamic axes included) and counts the outputs it links.
class FixedShapesOp : public IrOp {
 public:
  using IrOp::IrOp;
  // Filled by the test before resizeOp is called. linked counts each call to addOutputTensor.
  std::vector<IrTensorShape> shapes;
  int linked = 0;
  std::vector<IrTensorShape> inferOutputTensorShapes(const AxisOrderPtr&, uint32_t) override {
    return shapes;
  }
  // Forwards to the base so the tensor is still linked; only the count is added.
  void addOutputTensor(const TensorPtr& tensor, int32_t index) override {
    ++linked;
    IrOp::addOutputTensor(tensor, index);
  }
};

}  // namespace

TEST(IrOpDefaults, CountsAndCanonicalisation) {
  auto op = genericOp("t", {}, {});
  // Without an override, both counts are zero for any op.
  EXPECT_EQ(op->macs(irOrder()), 0u);
  EXPECT_EQ(op->paramsCount(irOrder()), 0u);
  EXPECT_FALSE(op->isCanonicalized());
  op->canonicalizeOp(3);
  EXPECT_TRUE(op->isCanonicalized());
  op->overrideDataAxisFormats(irOrder());  // does nothing
}

TEST(IrOpDefaults, ShapesAreOnePerInput) {
  auto x = makeTensor("x", {1, 2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  auto y = makeTensor("y", {3}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto op = genericOp("t", {x, y}, {});
  // Asked for 1 output, the base still returns one shape per input (two here), each copied from
  // its input's shape.
  const auto shapes = op->inferOutputTensorShapes(irOrder(), 1);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], IrTensorShape({1, 2}));
  EXPECT_EQ(shapes[1], IrTensorShape({3}));
  // The static form returns the same dims as plain vectors.
  EXPECT_EQ(op->inferOutputShapes(irOrder(), 1), (std::vector<std::vector<uint32_t>>{{1, 2}, {3}}));
}

TEST(IrOpDefaults, DynamicInputsAreRefused) {
  auto x = makeTensor("x", {1, 2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  // The trailing {0} marks axis 0 of d as dynamic.
  auto d = makeTensor("d", {1, 4, 5}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NFC, {0});
  auto op = genericOp("Gen", {x, d}, {});
  // Inputs are checked in order: x passes, and d triggers the error, whose text names the op type,
  // the tensor, its full shape and the op.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputTensorShapes(irOrder(), 1); }),
            "inferOutputTensorShapes: Inputs with dynamic shape not supported for op type Gen. "
            "Got Input tensor d with shape IrTensorShape(dims = [1,4,5] , dy_axes=[0]) for op "
            "g[Gen].");
  // The static form refuses with its own text, pointing to the tensor-shape form.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->inferOutputShapes(irOrder(), 1); }),
            "inferOutputShapes: IrOp g of type Gen has dynamic inputs. Use "
            "inferOutputTensorShapes instead.");

  // A class that overrides only the static rule is still guarded by the base.
  StaticShapeOp guarded("g", "Gen", std::make_shared<IrAttributes>(), {d});
  EXPECT_THROW(guarded.inferOutputTensorShapes(irOrder(), 1), std::invalid_argument);
  // The base threw before calling the override, so the count did not move.
  EXPECT_EQ(guarded.calls, 0);
  // With only the static input x left, the guard passes, the override's {9, 9} comes back wrapped
  // as an IrTensorShape, and the count becomes 1.
  guarded.setInputTensors({x});
  EXPECT_EQ(guarded.inferOutputTensorShapes(irOrder(), 1),
            (std::vector<IrTensorShape>{IrTensorShape({9, 9})}));
  EXPECT_EQ(guarded.calls, 1);
}

TEST(IrOpDefaults, OutputDataTypes) {
  auto wide = makeTensor("w", {2}, ZIL_DATATYPE_INT_64, AxisFormat::ANY);
  auto other = makeTensor("o", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto op = genericOp("t", {wide, other}, {});
  using Types = std::vector<Zil_DataType_t>;
  // The inferred types are not per input: both outputs take the first input's type, with the
  // 64-bit integer narrowed to INT_32, even though the second input is FLOAT_32. The default types
  // below keep INT_64.
  EXPECT_EQ(op->inferOutputDatatypes(2), (Types{ZIL_DATATYPE_INT_32, ZIL_DATATYPE_INT_32}));
  EXPECT_EQ(op->getDefaultOutputDtypes(2), (Types{ZIL_DATATYPE_INT_64, ZIL_DATATYPE_INT_64}));
  // A requested count of 0 gives an empty list in both forms.
  EXPECT_TRUE(op->inferOutputDatatypes(0).empty());
  EXPECT_TRUE(op->getDefaultOutputDtypes(0).empty());

  // The default types follow the unquantized type, the inferred ones the stored type.
  auto quantized = std::make_shared<IrTensor>(
      "q", std::vector<uint32_t>{2}, ZIL_DATATYPE_UFIXED_POINT_8, ZIL_DATATYPE_FLOAT_32,
      AxisFormat::ANY, AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_NATIVE, std::vector<uint32_t>{});
  op->setInputTensors({quantized});
  EXPECT_EQ(op->inferOutputDatatypes(1), (Types{ZIL_DATATYPE_UFIXED_POINT_8}));
  EXPECT_EQ(op->getDefaultOutputDtypes(1), (Types{ZIL_DATATYPE_FLOAT_32}));

  // An op without inputs ("input", "constant") gets one undefined type per output.
  auto source = genericOp("input", {}, {});
  // With no inputs there is no type to copy, so each requested output gets UNDEFINED.
  EXPECT_EQ(source->inferOutputDatatypes(2),
            (Types{ZIL_DATATYPE_UNDEFINED, ZIL_DATATYPE_UNDEFINED}));
  EXPECT_EQ(source->getDefaultOutputDtypes(1), (Types{ZIL_DATATYPE_UNDEFINED}));
}

TEST(IrOpDefaults, PopulateOutputAxisFormats) {
  struct Case {
    const char* label;
    std::shared_ptr<AxisOrder> order;
    std::map<std::string, InputEncoding> encodings;
    bool timeSeries;
    std::vector<std::vector<uint32_t>> outputDims;
    std::vector<AxisFormat> expected;
  };
  // Under irOrder, rank 4 gives NHWC and rank 3 under value 7 gives NTF. Value 8 turns ranks 3 and
  // 4 into NONTRIVIAL but leaves rank 2 as NF and rank 5 as NDHWC, and an 8 in any key outweighs a
  // 7 in another. Under onnxOrder, ranks 4, 3 and 1 give NCHW, NCF and ANY, and the time-series
  // argument turns rank 3 into TNF.
  const std::vector<Case> cases = {
      {"value 8",
       irOrder(),
       {{"a", 8}},
       false,
       {{1, 2, 3, 4}, {1, 2}},
       {AxisFormat::NONTRIVIAL, AxisFormat::NF}},
      {"value 7 turns the flag on from the first rank-3 output",
       irOrder(),
       {{"a", 7}},
       false,
       {{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3}},
       {AxisFormat::NTF, AxisFormat::NHWC, AxisFormat::NTF}},
      {"value 7 leaves earlier outputs alone",
       irOrder(),
       {{"a", 7}},
       false,
       {{1, 2, 3, 4}, {1, 2, 3}},
       {AxisFormat::NHWC, AxisFormat::NTF}},
      {"value 8 wins over 7",
       irOrder(),
       {{"a", 7}, {"b", 8}},
       false,
       {{1, 2, 3}},
       {AxisFormat::NONTRIVIAL}},
      {"value 8 leaves rank 5",
       irOrder(),
       {{"a", 8}},
       false,
       {{1, 1, 1, 1, 1}},
       {AxisFormat::NDHWC}},
      {"spatial-last defaults",
       onnxOrder(),
       {{"a", 1}},
       false,
       {{1, 2, 3, 4}, {1, 2, 3}, {5}},
       {AxisFormat::NCHW, AxisFormat::NCF, AxisFormat::ANY}},
      {"time series flag given", onnxOrder(), {}, true, {{1, 2, 3}}, {AxisFormat::TNF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    IrOp::TensorList outputs;
    for (const auto& dims : c.outputDims) {
      // Every output starts as NOT_YET_DEFINED, so each format checked below must have been set by
      // the call.
      outputs.push_back(makeTensor("o", dims, ZIL_DATATYPE_FLOAT_32, AxisFormat::NOT_YET_DEFINED));
    }
    auto in = makeTensor("i", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
    auto op = genericOp("t", {in}, outputs);
    op->populateOutputAxisFormats(c.order, c.encodings, c.timeSeries);
    // Indexing expected by i requires each case to list exactly one format per entry of
    // outputDims.
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i]->axisFormat(), c.expected[i]);
    // The recorded input formats are not touched.
    EXPECT_EQ(op->getStoredInputAxisFormats(),
              (std::vector<int32_t>{static_cast<int32_t>(AxisFormat::ANY)}));
  }
  // Without outputs there is nothing to set, and the call throws runtime_error.
  auto op = genericOp("t", {}, {});
  EXPECT_EQ(
      errorText<std::runtime_error>([&] { op->populateOutputAxisFormats(irOrder(), {}, false); }),
      "populateOutputAxisFormats: Cannot populate output axis format if outputs are not yet "
      "set");
}

TEST(IrOpDefaults, ValidateOp) {
  auto in = makeTensor("i", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto out = makeTensor("o", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto attrs = std::make_shared<IrAttributes>();
  struct Case {
    const char* label;
    // The cases hold the op itself. The loop takes each case by value, so validateOp runs on a
    // copy rather than on the const table's element.
    IrOp op;
    std::string error;  // empty: passes
  };
  // Only the exact types "input" and "constant" may have no inputs, but even they need an output.
  // The name is checked before the type: the "empty name" case also has an empty type and no
  // links, yet reports the name.
  const std::vector<Case> cases = {
      {"well formed", IrOp("n", "t", attrs, {in}, {out}), ""},
      {"input type needs no inputs", IrOp("n", "input", attrs, {}, {out}), ""},
      {"constant type needs no inputs", IrOp("n", "constant", attrs, {}, {out}), ""},
      {"exact spelling only", IrOp("n", "Input", attrs, {}, {out}),
       "validateOp: Unable to create IrOp with no input tensor!"},
      {"empty name", IrOp("", "", attrs, {}, {}),
       "validateOp: Unable to create IrOp with empty name!"},
      {"empty type", IrOp("n", "", attrs, {in}, {out}),
       "validateOp: Unable to create IrOp with empty operation type!"},
      {"no outputs", IrOp("n", "t", attrs, {in}, {}),
       "validateOp: Unable to create IrOp with no output tensor!"},
      {"input type without outputs", IrOp("n", "input", attrs, {}, {}),
       "validateOp: Unable to create IrOp with no output tensor!"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.label);
    // An empty error string marks a case that must pass.
    if (c.error.empty()) {
      EXPECT_NO_THROW(c.op.validateOp());
    } else {
      EXPECT_EQ(errorText<std::invalid_argument>([&] { c.op.validateOp(); }), c.error);
    }
  }
}

TEST(IrOpDefaults, ResizeOpAssignsShapesOrRefusesACountMismatch) {
  auto in = makeTensor("i", {4, 5}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  auto out1 = makeTensor("o1", {1, 1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  auto out2 = makeTensor("o2", {2, 2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);

  // The base derives one shape per input: one input, two outputs.
  auto op = genericOp("t", {in}, {out1, out2});
  // One input yields one derived shape, but the op has two outputs, so resizeOp throws.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op->resizeOp(irOrder(), 2); }),
            "resizeOp: Number of output tensors for op g differs from the number of output "
            "shapes calculated for resizing output tensors.");
  // The shapes are unchanged, so the count check happens before any shape is assigned.
  EXPECT_EQ(out1->shape(), IrTensorShape({1, 1}));
  EXPECT_EQ(out2->shape(), IrTensorShape({2, 2}));

  op->setOutputTensors({out1});
  // Now one shape for one output: o1 takes the input's {4, 5}.
  op->resizeOp(irOrder(), 1);
  EXPECT_EQ(out1->shape(), IrTensorShape({4, 5}));

  // Dynamic axes of the derived shapes are kept.
  FixedShapesOp fixed("f", "t", std::make_shared<IrAttributes>());
  fixed.setOutputTensors({out1, out2});
  // setOutputTensors links through the virtual addOutputTensor, once per tensor.
  EXPECT_EQ(fixed.linked, 2);  // setOutputTensors goes through the override
  // The first shape marks axis 1 as dynamic.
  fixed.shapes = {IrTensorShape({3, 3}, {1}), IrTensorShape({6})};
  fixed.resizeOp(irOrder(), 2);
  // The derived shape is assigned whole, dynamic axis included.
  EXPECT_EQ(out1->shape(), IrTensorShape({3, 3}, {1}));
  EXPECT_EQ(out2->shape(), IrTensorShape({6}));
}
