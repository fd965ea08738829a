/*
 * Tests how IrOp keeps its input and output tensor lists, plus the parallel list of recorded input
 * axis formats that stays in step with them through insert, remove, replace and set calls. Each
 * refused call must leave both lists unchanged. Links are held weakly, so once a linked tensor is
 * destroyed, any call that locks the link throws. Further tests cover productOfLastDims,
 * construction with an attribute map, affinity stored in the map, equality, printing and the order
 * of visitor calls. The IrOpLinks fixture gives each test a fresh op with an empty map and three
 * tensors with distinct formats.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/AxisOrders.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "ops_framework/OpsTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_test;

namespace {

// Lists are compared by tensor name, so a duplicated tensor shows up as a repeated name.
std::vector<std::string> names(const IrOp::TensorList& tensors) {
  std::vector<std::string> result;
  for (const auto& tensor : tensors) result.push_back(tensor->name());
  return result;
}

// The casts to int32_t let the expected lists compare directly with getStoredInputAxisFormats.
std::vector<int32_t> formats(std::initializer_list<AxisFormat> list) {
  std::vector<int32_t> result;
  for (AxisFormat f : list) result.push_back(static_cast<int32_t>(f));
  return result;
}

class IrOpLinks : public ::testing::Test {
 protected:
  // The formats NF, NHWC and ANY differ, so each recorded format shows which tensor it came from.
  std::shared_ptr<IrTensor> a = makeTensor("a", {1, 2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF);
  std::shared_ptr<IrTensor> b =
      makeTensor("b", {1, 2, 3, 4}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NHWC);
  std::shared_ptr<IrTensor> c = makeTensor("c", {7}, ZIL_DATATYPE_INT_32, AxisFormat::ANY);
  IrOp op{"op", "Generic", std::make_shared<IrAttributes>()};
};

}  // namespace

// Insertion keeps the formats in step. Inserting at 1 with one input appends, and inserting at 0
// puts c first, giving [ANY, NF, NHWC].
TEST_F(IrOpLinks, InsertionByIndexKeepsFormatsInStep) {
  op.addInputTensor(a);
  op.addInputTensor(b, 1);  // index == count appends
  op.addInputTensor(c, 0);  // inserts before
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(op.getStoredInputAxisFormats(),
            formats({AxisFormat::ANY, AxisFormat::NF, AxisFormat::NHWC}));

  struct Case {
    int32_t index;
    std::string text;
  };
  // With 3 inputs the valid indexes run from 0 to 3, so -2 and 4 fail. The outputs list is empty,
  // so bad.index - 3 gives -5 and 1, and both fail there too.
  for (const Case& bad :
       {Case{-2, "addAtIdx: Error adding val to opop. Index to insert invalid -2"},
        Case{4, "addAtIdx: Error adding val to opop. Index to insert invalid 4"}}) {
    SCOPED_TRACE(bad.index);
    EXPECT_EQ(errorText<std::invalid_argument>([&] { op.addInputTensor(a, bad.index); }), bad.text);
    EXPECT_EQ(errorText<std::invalid_argument>([&] { op.addOutputTensor(a, bad.index - 3); }),
              "addAtIdx: Error adding val to opop. Index to insert invalid " +
                  std::to_string(bad.index - 3));
    // After every refusal the inputs, their formats and the empty outputs are unchanged.
    EXPECT_EQ(op.getInputs().size(), 3u);
    EXPECT_EQ(op.getStoredInputAxisFormats().size(), 3u);
    EXPECT_TRUE(op.getOutputs().empty());
  }
}

// On empty lists every index fails. The messages print the index as unsigned, so -1 appears as
// 4294967295.
TEST_F(IrOpLinks, RemovalByIndexReportsTheUnsignedIndex) {
  struct Case {
    std::function<void()> remove;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[&] { op.removeInputTensor(0u); },
       "rmAtIdx: Error remove val to opop. Index specified invalid 0"},
      {[&] { op.removeInputTensor(static_cast<uint32_t>(-1)); },
       "rmAtIdx: Error remove val to opop. Index specified invalid 4294967295"},
      {[&] { op.removeOutputTensor(0u); },
       "rmAtIdx: Error remove val to opop. Index specified invalid 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorText<std::invalid_argument>(c.remove), c.text);

  op.setInputTensors({a, b, c});
  // Removing index 1 drops b together with its NHWC format entry, which leaves [NF, ANY].
  op.removeInputTensor(1u);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::NF, AxisFormat::ANY}));
  op.setOutputTensors({a, b});
  op.removeOutputTensor(0u);
  EXPECT_EQ(names(op.getOutputs()), (std::vector<std::string>{"b"}));
}

// Replacing by identity changes every occurrence, here positions 0 and 2. Each new format entry is
// the new tensor's ANY.
TEST_F(IrOpLinks, ReplaceAndRemoveByTensorIdentity) {
  op.setInputTensors({a, b, a});
  op.replaceInputTensor(a, c);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"c", "b", "c"}));
  EXPECT_EQ(op.getStoredInputAxisFormats(),
            formats({AxisFormat::ANY, AxisFormat::NHWC, AxisFormat::ANY}));
  op.replaceInputTensor(a, b);  // nothing holds a any more: no error, no change
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"c", "b", "c"}));
  // Removing by identity drops both copies of c and their formats.
  op.removeInputTensor(c);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"b"}));
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::NHWC}));

  // A tensor equal in content but another object is a different tensor.
  auto twin = makeTensor("b", {1, 2, 3, 4}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NHWC);
  // Links are matched by pointer, so a twin with equal content removes nothing.
  op.removeInputTensor(twin);
  EXPECT_EQ(op.getInputs().size(), 1u);

  op.setOutputTensors({a, b, a});
  op.replaceOutputTensor(a, c);
  EXPECT_EQ(names(op.getOutputs()), (std::vector<std::string>{"c", "b", "c"}));
  op.removeOutputTensor(c);
  EXPECT_EQ(names(op.getOutputs()), (std::vector<std::string>{"b"}));

  // A null tensor is refused whether it is passed as the old tensor or the new one.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op.replaceInputTensor(a, nullptr); }),
            "replaceInputTensor: Invalid tensor");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op.replaceOutputTensor(nullptr, a); }),
            "replaceOutputTensor: Invalid tensor");
}

TEST_F(IrOpLinks, SettersReplaceListsAndCheckIndexes) {
  op.setInputTensors({a, b});
  // The format list is rebuilt from the new inputs rather than trimmed.
  op.setInputTensors({c});  // one format entry per new input
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::ANY}));
  // Setting in place also replaces the recorded format, here with a's NF.
  op.setInputTensor(a, 0);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::NF}));
  // Out-of-range set calls throw std::out_of_range, unlike the invalid_argument thrown by the
  // index checks above.
  EXPECT_EQ(errorText<std::out_of_range>([&] { op.setInputTensor(a, 1); }), "vector");
  EXPECT_EQ(errorText<std::out_of_range>([&] { op.setOutputTensor(a, 0); }), "vector");

  // Setting an input's format writes both the tensor's own format and the recorded entry.
  op.setInputAxisFormat(AxisFormat::NONTRIVIAL, 0);
  EXPECT_EQ(a->axisFormat(), AxisFormat::NONTRIVIAL);
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::NONTRIVIAL}));
  // An invalid index changes nothing, so exactly one entry remains.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { op.setInputAxisFormat(AxisFormat::NCHW, 1); }),
            "setInputAxisFormat: Error setting axis format of opop. Index specified invalid 1");
  EXPECT_EQ(op.getStoredInputAxisFormats().size(), 1u);

  // Recorded formats stay as linked; getInputAxisFormats reads the tensors.
  op.setInputTensors({b});
  b->setAxisFormat(AxisFormat::NCHW);
  EXPECT_EQ(op.getStoredInputAxisFormats(), formats({AxisFormat::NHWC}));
  // The stored entry keeps b's NHWC from when it was linked, while getInputAxisFormats reads b's
  // current NCHW.
  EXPECT_EQ(op.getInputAxisFormats(), formats({AxisFormat::NCHW}));
}

// A list that holds one null is refused before any link is replaced, so the op keeps inputs {a}
// and outputs {b}.
TEST_F(IrOpLinks, EmptyTensorsAreRefusedBeforeAnythingChanges) {
  op.setInputTensors({a});
  op.setOutputTensors({b});
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] {
         op.setInputTensors({c, nullptr});
       },
       "setInputTensors: Invalid tensor"},
      {[&] {
         op.setOutputTensors({c, nullptr});
       },
       "setOutputTensors: Invalid tensor"},
      {[&] { op.addInputTensor(nullptr); }, "addInputTensor: Invalid tensor"},
      {[&] { op.addOutputTensor(nullptr); }, "addOutputTensor: Invalid tensor"},
      {[&] { op.setInputTensor(nullptr, 0); }, "setInputTensor: Invalid tensor"},
      {[&] { op.setOutputTensor(nullptr, 0); }, "setOutputTensor: Invalid tensor"},
      {[&] { op.removeInputTensor(std::shared_ptr<IrTensor>()); },
       "removeInputTensor: Invalid tensor"},
  };
  for (const auto& [call, text] : cases) EXPECT_EQ(errorText<std::invalid_argument>(call), text);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(names(op.getOutputs()), (std::vector<std::string>{"b"}));
}

TEST_F(IrOpLinks, LinksWhoseTensorIsGoneFailToLock) {
  auto temporary = makeTensor("tmp", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  op.setInputTensors({a, temporary});
  op.setOutputTensors({b});
  // Dropping the last owner leaves the op's link at index 1 pointing at nothing.
  temporary.reset();
  const std::string text = "lockWeakPtr: Tensor pointer for Op op not valid, unable to lock.";
  // Each of these calls locks every input link, so each one throws when it reaches the dead one.
  // This includes printing and setting a format at the dead index.
  const std::vector<std::function<void()>> readers = {
      [&] { op.getInputs(); },
      [&] { op.getInputShapes(); },
      [&] { op.getInputTensorSet(); },
      [&] { op.validateOp(); },
      [&] { op.inferOutputTensorShapes(irOrder(), 1); },
      [&] { op.setInputAxisFormat(AxisFormat::NF, 1); },
      [&] {
        std::ostringstream out;
        out << op;
      },
  };
  for (const auto& read : readers) EXPECT_EQ(errorText<std::runtime_error>(read), text);
  // Editing by identity skips the dead link; the dead link can still be removed by index.
  op.replaceInputTensor(a, c);
  // Removal by index needs no lock, so the dead link at 1 goes and only c is left.
  op.removeInputTensor(1u);
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"c"}));
}

TEST_F(IrOpLinks, TensorSetsAndShapes) {
  op.setInputTensors({a, b, a});
  op.setOutputTensors({c});
  // The set keeps one copy of a, so two entries remain from three links.
  EXPECT_EQ(op.getInputTensorSet().size(), 2u);
  EXPECT_EQ(op.getInputTensorSet().count(a), 1u);
  EXPECT_EQ(op.getOutputTensorSet(), (std::set<std::shared_ptr<IrTensor>>{c}));
  // Shapes follow the links in order and keep the duplicate [1,2].
  EXPECT_EQ(op.getInputShapes(),
            (std::vector<std::vector<uint32_t>>{{1, 2}, {1, 2, 3, 4}, {1, 2}}));
  EXPECT_EQ(op.getOutputShapes(), (std::vector<std::vector<uint32_t>>{{7}}));
}

TEST(IrOp, ProductOfLastDims) {
  const std::vector<uint32_t> dims = {2, 3, 4};
  // The product covers the last n extents of {2,3,4}: n=2 gives 3·4=12, n=3 gives 24 and n=1 gives
  // 4. A value of n that is 0, negative or larger than the rank gives 1.
  const std::vector<std::pair<int32_t, uint64_t>> cases = {{2, 12}, {3, 24}, {1, 4},
                                                           {0, 1},  {-1, 1}, {4, 1}};
  for (const auto& [n, product] : cases) EXPECT_EQ(IrOp::productOfLastDims(dims, n), product);
  // Each extent is widened before multiplying.
  EXPECT_EQ(IrOp::productOfLastDims({65536, 65536, 4}, 3), 17179869184ull);
}

TEST(IrOp, ConstructionWithAttributesAppliesTheQuantizableRule) {
  auto weights = floatStaticTensor("w", {1.0f});
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add("weights", weights);
  attrs->add<bool>("quantizable", false);
  ASSERT_TRUE(weights->isQuantizable());
  // The constructor reads "quantizable" false and marks the weights tensor unquantizable. It also
  // keeps the same map pointer.
  IrOp op("q", "Conv2d", attrs);
  EXPECT_FALSE(weights->isQuantizable());
  EXPECT_EQ(op.getAttrs(), attrs);

  attrs->add("indices", uint32StaticTensor("i", {1}));
  attrs->add<bool>("quantizable", true);
  // With quantizable true, the constructor refuses a non-float static tensor and names its data
  // type.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { IrOp("q", "Conv2d", attrs); }),
            "setQuantizable: Tensor: i must be of type float to be quantizable, but it's: "
            "ZIL_DATATYPE_UINT_32");
  attrs->add<int32_t>("quantizable", 1);
  // Once "quantizable" is stored as int32_t instead of bool, reading it throws std::runtime_error.
  EXPECT_THROW(IrOp("q", "Conv2d", attrs), std::runtime_error);

  // A null attribute map is refused in this constructor.
  EXPECT_EQ(errorText<std::invalid_argument>([] { IrOp("q", "Conv2d", nullptr); }),
            "IrOp: Attributes of op q must not be empty");
}

TEST(IrOp, FullConstructorAndCopySharingTheAttributes) {
  auto in = makeTensor("in", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto out = makeTensor("out", {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto attrs = std::make_shared<IrAttributes>();
  // The full constructor links the tensors as given, duplicates included.
  IrOp op("n", "t", attrs, {in, in}, {out});
  EXPECT_EQ(names(op.getInputs()), (std::vector<std::string>{"in", "in"}));
  EXPECT_EQ(names(op.getOutputs()), (std::vector<std::string>{"out"}));
  op.setCanonicalized(true);
  // The copy shares the same map pointer and keeps the canonicalized flag, the links and one
  // format entry per input.
  IrOp copy(op);
  EXPECT_EQ(copy.getAttrs(), attrs);
  EXPECT_TRUE(copy.isCanonicalized());
  EXPECT_EQ(names(copy.getInputs()), (std::vector<std::string>{"in", "in"}));
  EXPECT_EQ(copy.getStoredInputAxisFormats().size(), 2u);
}

TEST(IrOp, AffinityWithAndWithoutAnAttributeMap) {
  IrOp bare("a", "t");
  EXPECT_EQ(bare.getAttrs(), nullptr);
  EXPECT_EQ(bare.getOpAffinity(), IrOpAffinity::UNSET);
  EXPECT_TRUE(bare.getAttrsOrEmpty().empty());
  // The stored value is int32_t 3, marked supplemental, in the map this call creates.
  bare.setOpAffinity(IrOpAffinity::GPU_FLOAT16);  // creates the map
  ASSERT_NE(bare.getAttrs(), nullptr);
  EXPECT_EQ(bare.getOpAffinity(), IrOpAffinity::GPU_FLOAT16);
  EXPECT_EQ(bare.getAttrs()->getAttr<int32_t>("op_affinity"), 3);
  EXPECT_TRUE(bare.getAttrs()->isSupplAttr("op_affinity"));

  auto attrs = std::make_shared<IrAttributes>();
  IrOp op("b", "t", attrs);
  EXPECT_EQ(op.getOpAffinity(), IrOpAffinity::UNSET);
  op.setOpAffinity(IrOpAffinity::INVALID);
  // INVALID is stored as -2 in the shared map.
  EXPECT_EQ(attrs->getAttr<int32_t>("op_affinity"), -2);
  // Overwriting the key with a uint32_t value makes getOpAffinity's int32_t read throw.
  attrs->add<uint32_t>("op_affinity", 1);
  EXPECT_EQ(errorText<std::runtime_error>([&] { op.getOpAffinity(); }),
            "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: op_affinity with "
            "type: ZIL_DATATYPE_UINT_32");
}

TEST(IrOp, Equality) {
  auto t = makeTensor("t", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto attrsOf = [](int32_t value) {
    auto attrs = std::make_shared<IrAttributes>();
    attrs->add<int32_t>("axis", value);
    return attrs;
  };
  // This op differs from a bare IrOp("a", "t") only in its links and its canonicalized flag.
  IrOp linked("a", "t");
  linked.addInputTensor(t);
  linked.setCanonicalized(true);
  struct Case {
    const char* label;
    IrOp a;
    IrOp b;
    bool equal;
  };
  // Equality compares name, type and attribute contents. Links and the canonicalized flag are
  // ignored, and a map never equals no map.
  const std::vector<Case> cases = {
      {"no maps, links differ", IrOp("a", "t"), linked, true},
      {"other name", IrOp("a", "t"), IrOp("b", "t"), false},
      {"other type", IrOp("a", "t"), IrOp("a", "u"), false},
      {"map and none", IrOp("a", "t", attrsOf(1)), IrOp("a", "t"), false},
      {"equal maps", IrOp("a", "t", attrsOf(1)), IrOp("a", "t", attrsOf(1)), true},
      {"other maps", IrOp("a", "t", attrsOf(1)), IrOp("a", "t", attrsOf(2)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Both == and != are checked, in swapped order, so each is shown to be symmetric and
    // consistent with the other.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b != c.a, !c.equal);
  }
}

TEST(IrOp, Printing) {
  auto in = makeTensor("x", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto out = makeTensor("y", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto attrs = std::make_shared<IrAttributes>();
  attrs->add<int32_t>("b", 1);
  attrs->add("a", "s", IrAttrUsageType::IR_ATTR_USAGE_LEGACY);
  IrOp op("p", "Gen", attrs, {in}, {out});
  std::ostringstream text;
  text << op;
  // Attribute names are not printed, and "a" comes before "b" even though it was added later. The
  // LEGACY string shows attrUsage 3 and the plain int32_t add shows 1. Each tensor name is
  // followed by ", ".
  EXPECT_EQ(text.str(),
            "IrOp Info - name: p type: Gen\nInputs: x, \nOutputs: y, \nAttributes: \n"
            "IrAttribute Info\n  datatype: ZIL_DATATYPE_STRING\n  attrtype: 0\n  attrUsage: 3\n\n"
            "IrAttribute Info\n  datatype: ZIL_DATATYPE_INT_32\n  attrtype: 0\n  attrUsage: 1\n\n");
  std::ostringstream bare;
  bare << IrOp("e", "E");
  // An op with no map still prints the "Attributes: " heading, with nothing after it.
  EXPECT_EQ(bare.str(), "IrOp Info - name: e type: E\nInputs: \nOutputs: \nAttributes: \n");
}

namespace {

// Every call is recorded. The context pointer is read as a std::string, so the test also checks
// that accept passes it through unchanged.
struct RecordingVisitor : IrOpVisitor {
  std::vector<std::string> calls;
  std::string visitTensor(const std::shared_ptr<IrTensor>& tensor, uint32_t direction,
                          void* context) override {
    calls.push_back(tensor->name() + ":" + std::to_string(direction) + ":" +
                    *static_cast<std::string*>(context));
    return "ignored";
  }
  std::string visitOp(IrOp& op, void*) override {
    calls.push_back(op.getName());
    return "ignored";
  }
};

}  // namespace

TEST(IrOp, AcceptVisitsInputsOutputsThenTheOp) {
  auto x = makeTensor("x", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  auto y = makeTensor("y", {1}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
  IrOp op("v", "t", std::make_shared<IrAttributes>(), {x, y}, {y});
  RecordingVisitor visitor;
  std::string context = "c";
  op.accept(visitor, &context);
  // Inputs are visited in order with direction 0, then outputs with direction 1, then the op. y
  // appears twice because it is both an input and an output.
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"x:0:c", "y:0:c", "y:1:c", "v"}));
}
