// IrTensor's links to its producer and consumer ops.
#include <gtest/gtest.h>

#include "TensorTestUtil.hpp"
#include "ops/IrOp.hpp"

namespace {

using namespace tensor_test;
using ops::IrOp;

// Builds a native FLOAT_32 tensor named "t" with dims [2] and an empty last argument; the name "t"
// shows up in the removeConsumer error text below.
IrTensor linkedTensor() {
  return IrTensor("t", std::vector<uint32_t>{2}, ZIL_DATATYPE_FLOAT_32, AxisFormat::NOT_YET_DEFINED,
                  IR_TENSOR_TYPE_NATIVE, {});
}

TEST(TensorLinks, ConsumersAreASetOfOps) {
  IrTensor t = linkedTensor();
  auto a = std::make_shared<IrOp>("a", "Relu");
  auto b = std::make_shared<IrOp>("b", "Relu");
  t.addConsumer(a);
  t.addConsumer(b);
  t.addConsumer(a);  // already a consumer: kept once
  EXPECT_EQ(t.getConsumers().size(), 2u);
  EXPECT_TRUE(t.getConsumers().contains(a));

  // Once a is removed only b is left, so removing a a second time is refused with
  // invalid_argument, and the message names both the op and the tensor.
  t.removeConsumer(a);
  EXPECT_EQ(t.getConsumers(), IrTensor::ConsumerSet{b});
  EXPECT_INVALID_ARGUMENT(t.removeConsumer(a),
                          "removeConsumer: Op a is not a consumer of tensor t");
  expectThrowText<std::runtime_error>([&] { t.addConsumer(nullptr); }, "addConsumer: Invalid op");
  expectThrowText<std::runtime_error>([&] { t.removeConsumer(std::shared_ptr<IrOp>()); },
                                      "removeConsumer: Invalid op");
  EXPECT_EQ(t.getConsumers().size(), 1u);
}

TEST(TensorLinks, ProducerIsHeldUntilReset) {
  auto op = std::make_shared<IrOp>("p", "Conv2d");
  std::weak_ptr<IrOp> watch = op;
  IrTensor t("o", IrTensorShape({1}), op, ZIL_DATATYPE_FLOAT_32, AxisFormat::NF,
             AxisFormat::NOT_YET_DEFINED, IR_TENSOR_TYPE_NATIVE);
  // After this reset the tensor's reference is the only owner left, so the weak_ptr watch shows
  // whether the tensor holds its producer.
  op.reset();
  ASSERT_FALSE(watch.expired());  // the tensor keeps its producer alive
  EXPECT_EQ(t.getProducer()->getName(), "p");
  // resetProducer drops that last reference, so the op is destroyed, watch expires and getProducer
  // returns null.
  t.resetProducer();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(t.getProducer(), nullptr);
}

}  // namespace
