// The record of the ops that list a tensor as an output (IrTensor::getOutputListers), kept by the
// ops on every change of their output links: after each road it must hold each live op exactly
// once per output link of that op holding the tensor, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrTensor.hpp"
#include "ir/OutputListers.hpp"
#include "ops/IrOp.hpp"
#include "ops/elementwise/ConversionOps.hpp"
#include "ops_framework/OpsTestSupport.hpp"

using namespace modeltools;
using namespace modeltools::ops;
using namespace ops_test;

namespace {

using TensorPtr = std::shared_ptr<IrTensor>;

TensorPtr tensor(const std::string& name) {
  return makeTensor(name, {2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::ANY);
}

size_t linksTo(const IrOp& op, const TensorPtr& t) {
  size_t count = 0;
  for (const auto& output : op.getOutputs()) count += output == t ? 1 : 0;
  return count;
}

// Each tensor's record against the links of the ops: the same count in all, and every op that
// links the tensor (and no other) stands in it. A record that kept an op once too often, or an
// op gone, shows in the count.
void expectRecords(const std::vector<TensorPtr>& tensors, const std::vector<const IrOp*>& ops,
                   const std::string& road) {
  for (const auto& t : tensors) {
    size_t links = 0;
    for (const IrOp* op : ops) {
      const size_t held = linksTo(*op, t);
      links += held;
      EXPECT_EQ(t->getOutputListers().contains(op), held > 0)
          << road << ": " << op->getName() << " on " << t->name();
    }
    EXPECT_EQ(t->getOutputListers().size(), links) << road << ": " << t->name();
  }
}

class ListingRoads : public ::testing::Test {
 protected:
  TensorPtr a = tensor("a"), b = tensor("b"), c = tensor("c");
  std::vector<TensorPtr> all{a, b, c};
};

TEST_F(ListingRoads, EveryChangeOfTheOutputLinksKeepsTheRecords) {
  auto op = std::make_shared<IrOp>("op", "Relu", std::make_shared<IrAttributes>(),
                                   IrOp::TensorList{}, IrOp::TensorList{a, b});
  auto other = std::make_shared<IrOp>("other", "Relu");
  const std::vector<const IrOp*> ops{op.get(), other.get()};
  expectRecords(all, ops, "constructor");
  struct Road {
    std::string name;
    std::function<void()> change;
  };
  const std::vector<Road> roads = {
      {"add, appended", [&] { op->addOutputTensor(c); }},
      {"add, inserted, listed twice", [&] { op->addOutputTensor(a, 0); }},
      {"another op lists it too", [&] { other->addOutputTensor(a); }},
      {"set one", [&] { op->setOutputTensor(c, 0); }},
      {"replace, at two positions", [&] { op->replaceOutputTensor(c, b); }},
      {"replace by itself", [&] { op->replaceOutputTensor(b, b); }},
      {"remove by index", [&] { op->removeOutputTensor(0u); }},
      {"remove by tensor, every position", [&] { op->removeOutputTensor(b); }},
      {"set all", [&] { op->setOutputTensors({c, a, c}); }},
      {"assign from another op", [&] { *op = *other; }},
      {"assign to itself",
       [&] {
         IrOp& same = *op;
         *op = same;
       }},
      {"clear", [&] { op->setOutputTensors({}); }},
  };
  for (const Road& road : roads) {
    road.change();
    expectRecords(all, ops, road.name);
  }
}

TEST_F(ListingRoads, RefusedChangesLeaveTheRecords) {
  IrOp op("op", "Relu");
  op.setOutputTensors({a, b});
  const std::vector<std::function<void()>> refused = {
      [&] { op.addOutputTensor(c, 5); },  // index past the end
      [&] { op.addOutputTensor(nullptr); },       [&] { op.setOutputTensor(c, 2); },
      [&] { op.removeOutputTensor(2u); },         [&] { op.replaceOutputTensor(a, nullptr); },
      [&] { op.setOutputTensors({c, nullptr}); },
  };
  for (const auto& call : refused) {
    EXPECT_THROW(call(), std::exception);
    expectRecords(all, {&op}, "refused");
  }
  // An override that links through the base (and ignores the index) keeps them too.
  DequantizeOp dequantize("dq", std::make_shared<IrAttributes>());
  dequantize.addOutputTensor(c, 7);
  expectRecords(all, {&op, &dequantize}, "override");
}

TEST_F(ListingRoads, CopiesAndEndsOfOpsAndTensors) {
  auto op = std::make_unique<IrOp>("op", "Relu");
  op->setOutputTensors({a, a, b});
  {
    const IrOp copy(*op);
    expectRecords(all, {op.get(), &copy}, "copy");
    EXPECT_EQ(a->getOutputListers().size(), 4u);
  }
  expectRecords(all, {op.get()}, "copy gone");

  // A copy of a tensor is listed by nobody; a tensor given another's fields keeps its own record.
  const IrTensor copied(*a);
  EXPECT_TRUE(copied.getOutputListers().empty());
  *b = *c;
  *c = *a;
  expectRecords(all, {op.get()}, "tensor copies");

  // A tensor that goes first leaves the op a dead link; the op's end skips it.
  auto gone = tensor("gone");
  op->addOutputTensor(gone);
  gone.reset();
  op.reset();
  for (const auto& t : all) EXPECT_TRUE(t->getOutputListers().empty()) << t->name();
}

TEST(OutputListers, KeepsOneInPlaceAndMoreOutOfLine) {
  IrOp p("p", "Relu"), q("q", "Relu"), r("r", "Relu");
  OutputListers listers;
  EXPECT_EQ(listers.findIf([](const IrOp*) { return true; }), nullptr);
  listers.remove(&p);  // absent: nothing
  listers.add(&p);
  listers.add(&q);
  listers.add(&p);
  EXPECT_EQ(listers.size(), 3u);
  EXPECT_EQ(listers.findIf([&](const IrOp* op) { return op != &p; }), &q);
  listers.remove(&r);
  listers.remove(&p);
  EXPECT_EQ(listers.size(), 2u);
  EXPECT_TRUE(listers.contains(&p) && listers.contains(&q));
  listers.remove(&p);  // back to one, in place
  EXPECT_EQ(listers.size(), 1u);
  EXPECT_FALSE(listers.contains(&p));
  EXPECT_EQ(listers.findIf([](const IrOp*) { return true; }), &q);
  listers.remove(&q);
  EXPECT_TRUE(listers.empty());
}

}  // namespace
