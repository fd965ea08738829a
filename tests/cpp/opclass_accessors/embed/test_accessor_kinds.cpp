// The getter and setter kinds of the op class properties, each on a plain op whose attribute map
// the test fills: conversions, defaults for absent keys, the string read first, the checks before
// dims[0] or element data are read, and the attribute map left as it was by a failed setter.
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ops/IrOp.hpp"
#include "ops_framework/OpsTestSupport.hpp"
#include "python/ops/OpProperties.hpp"

namespace py = pybind11;
using namespace modeltools;
using namespace modeltools::irgraph_wrapper_api;
using ops::IrOp;
using ops_test::errorText;

namespace {

// Short names for the usage values passed to attrs->add when a tensor attribute is stored.
constexpr auto CORE = IrAttrUsageType::IR_ATTR_USAGE_CORE;
constexpr auto LEGACY = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;

// Evaluates a Python expression with numpy as np.
py::object eval(const std::string& expression) {
  // Each call uses a fresh scope holding only numpy as np, so an expression such as np.arange(6)
  // evaluates without earlier results leaking in.
  py::dict scope;
  scope["np"] = py::module_::import("numpy");
  return py::eval(expression, scope);
}

template <typename T>
std::shared_ptr<IrStaticTensor> tensorOf(const std::vector<uint32_t>& dims,
                                         const std::vector<T>& values, Zil_DataType_t type,
                                         const std::string& name = "t") {
  // The byte size is values.size() * sizeof(T), for example 4 floats give 16, and dims are taken
  // as given without a check, so tests can build tensors whose dims and data disagree, such as
  // dims [3, 0] with no data.
  return std::make_shared<IrStaticTensor>(
      name, dims, static_cast<uint32_t>(values.size() * sizeof(T)), values.data(), type);
}

// A plain op over a map of its own, and one property of key "k" on a class named "Cls".
struct Fixture : testing::Test {
  // The op shares this map, so whatever a test adds to or removes from attrs is what the accessor
  // reads and writes.
  std::shared_ptr<IrAttributes> attrs = std::make_shared<IrAttributes>();
  IrOp op{"op", "t", attrs};
  PropertySpec spec{.name = "k"};
  // The accessor holds a pointer to spec, so a test that changes spec fields (usage, tensorName,
  // readsFirst, absent value) changes how the next get or set behaves, and "Cls" is the prefix of
  // the accessor's own error texts.
  Accessor accessor() const { return {&spec, "Cls"}; }

  // Each kind is a type with a static read, and optionally a static write, plus Result and Value
  // types, so get<GetFloat>() returns whatever that kind produces for key "k".
  template <class Get>
  typename Get::Result get() const {
    return Get::read(op, accessor());
  }
  template <class Set>
  void set(const typename Set::Value& value) {
    Set::write(op, value, accessor());
  }
};

using ScalarKinds = Fixture;
using IndexKind = Fixture;
using TensorKinds = Fixture;
using ListKinds = Fixture;
using SetterKinds = Fixture;
using ArraySetters = Fixture;
using AccessorFailures = Fixture;

// Each add replaces the value under "k" with one of a new type, and each getter is then read
// against the type just stored.
TEST_F(ScalarKinds, ReadEachTypeAsStored) {
  attrs->add<std::string>("k", "Relu");
  EXPECT_EQ(get<GetStr>().cast<std::string>(), "Relu");
  attrs->add<bool>("k", true);
  EXPECT_TRUE(get<GetBool>());
  attrs->add<int32_t>("k", -7);
  EXPECT_EQ(get<GetInt32>(), -7);
  attrs->add<uint32_t>("k", 4294967295u);
  EXPECT_EQ(get<GetUint32>(), 4294967295u);
  attrs->add<float>("k", 0.1f);
  EXPECT_EQ(get<GetFloat>(), 0.1f);
  attrs->add<uint8_t>("k", 5);
  // The byte 5 reads back as PADDING_SIZE_EXPLICIT_FLOOR, while 9 matches no member and still
  // comes back as the plain number 9, so GetEnum does not check the range.
  EXPECT_EQ(get<GetEnum>(), ops::IrPaddingStrategies::PADDING_SIZE_EXPLICIT_FLOOR);
  attrs->add<uint8_t>("k", 9);  // a byte without a member
  EXPECT_EQ(static_cast<int>(get<GetEnum>()), 9);
  // GetUint8AsBool is true for any nonzero byte, 9 included, and false only for 0, while
  // GetBoolAsInt turns a BOOL_8 into the Python int 1 or 0.
  EXPECT_TRUE(get<GetUint8AsBool>());
  attrs->add<uint8_t>("k", 0);
  EXPECT_FALSE(get<GetUint8AsBool>());
  attrs->add<bool>("k", true);
  EXPECT_TRUE(get<GetBoolAsInt>().equal(py::int_(1)));
  attrs->add<bool>("k", false);
  EXPECT_TRUE(get<GetBoolAsInt>().equal(py::int_(0)));
}

// No getter converts between types: an INT_32 value is refused by every other scalar kind with
// both type names in the message, and refused by the array and list kinds as not a tensor.
TEST_F(ScalarKinds, ReadsAreExact) {
  struct Case {
    std::function<void()> read;
    std::string text;
  };
  attrs->add<int32_t>("k", 1);
  const std::vector<Case> cases = {
      {[&] { get<GetUint32>(); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: k with type: "
       "ZIL_DATATYPE_INT_32"},
      {[&] { get<GetStr>(); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_STRING for attr: k with type: "
       "ZIL_DATATYPE_INT_32"},
      {[&] { get<GetUint8AsBool>(); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_8 for attr: k with type: "
       "ZIL_DATATYPE_INT_32"},
      {[&] { get<GetBoolAsInt>(); },
       "getAttr: Invalid requested type: ZIL_DATATYPE_BOOL_8 for attr: k with type: "
       "ZIL_DATATYPE_INT_32"},
      {[&] { get<GetArray>(); }, "getStaticTensor: Attribute k is not a tensor!"},
      {[&] { get<GetFloatList>(); }, "getStaticTensor: Attribute k is not a tensor!"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorText<std::runtime_error>(c.read), c.text);
  // The reverse case also fails: a scalar getter refuses a tensor attribute.
  attrs->add("k", tensorOf<float>({1}, {1.0f}, ZIL_DATATYPE_FLOAT_32), CORE);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetFloat>(); }),
            "getAttr: Attribute k is not a scalar type");
  // With the key gone and no absent value in the spec, the existence check raises before any typed
  // read.
  attrs->remove("k");
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetBool>(); }),
            "assertAttrExists: Attribute: k not present.");
}

// A single double absent value is used both by the float getter and by the uint32 getter.
TEST_F(ScalarKinds, DefaultsForAbsentKeys) {
  spec.hasAbsentValue = true;
  spec.absentValue = 0.0;
  EXPECT_EQ(get<GetFloat>(), 0.0f);
  EXPECT_EQ(get<GetUint32>(), 0u);
  // The default only applies while "k" is missing: once it is present, its stored value and stored
  // type decide the result.
  EXPECT_TRUE(attrs->empty());  // reading the default adds nothing
  attrs->add<float>("k", 2.5f);
  EXPECT_EQ(get<GetFloat>(), 2.5f);
  // Present with another type: the typed read's error, as for any getter.
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetUint32>(); }),
            "getAttr: Invalid requested type: ZIL_DATATYPE_UINT_32 for attr: k with type: "
            "ZIL_DATATYPE_FLOAT_32");
}

TEST_F(IndexKind, FollowsTheCanonicalisedFlag) {
  attrs->add<int32_t>("k", -1);
  EXPECT_TRUE(get<GetIndex>().equal(py::int_(-1)));
  set<SetUint32>(3);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetIndex>(); }),
            "getAttr: Invalid requested type: ZIL_DATATYPE_INT_32 for attr: k with type: "
            "ZIL_DATATYPE_UINT_32");
  op.setCanonicalized(true);
  EXPECT_TRUE(get<GetIndex>().equal(py::int_(3)));
  attrs->add<uint32_t>("k", 4294967295u);
  // After canonicalisation the largest uint32 comes back as the Python int 4294967295, not as -1.
  EXPECT_TRUE(get<GetIndex>().equal(py::int_(4294967295u)));
}

// The [2, 2] float tensor comes back as a nested numpy array, and zeroing that array leaves the
// stored element 0 at 1.0, which shows the data is copied out.
TEST_F(TensorKinds, ArrayIsACopyOfTheData) {
  attrs->add("k", tensorOf<float>({2, 2}, {1, 2, 3, 4}, ZIL_DATATYPE_FLOAT_32), CORE);
  py::array array = get<GetArray>();
  EXPECT_TRUE(array.attr("tolist")().equal(eval("[[1.0, 2.0], [3.0, 4.0]]")));
  array.attr("fill")(0);
  EXPECT_EQ(attrs->getStaticTensor("k")->getElement<float>(0), 1.0f);
  // A FLOAT_64 tensor has no numpy type in getNumpyType, and the error gives the data type as a
  // number.
  attrs->add("k", tensorOf<double>({1}, {1.0}, ZIL_DATATYPE_FLOAT_64), CORE);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetArray>(); }),
            "getNumpyType: Invalid tensor attribute datatype: 612");
}

// The file holds four int32 values in 16 bytes, and reading 8 bytes from byte offset 4 picks out
// values[1] and values[2], so the result is [-1, 7] and the first and last words are never read.
TEST_F(TensorKinds, Int32ArrayReadsExternalDataOnFirstUse) {
  const std::string path = testing::TempDir() + "opclass_accessors_shape.bin";
  const std::vector<int32_t> values = {2, -1, 7, 8};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(values.data()), 16);
  ExternalDataInfo info{path, 4, 8, {2}, ZIL_DATATYPE_INT_32};
  auto tensor = std::make_shared<IrStaticTensor>(
      "s", std::vector<uint32_t>{2}, 8, info, ZIL_DATATYPE_INT_32, ZIL_DATATYPE_INT_32, false,
      IrQuantizationInfo(), AxisFormat::NOT_YET_DEFINED, AxisFormat::NOT_YET_DEFINED, false,
      std::vector<uint32_t>{}, nullptr);
  attrs->add("k", tensor, CORE);
  // The data is not loaded when the attribute is stored, so it is GetInt32Array that reads the
  // file.
  ASSERT_FALSE(tensor->isDataLoaded());
  py::array array = get<GetInt32Array>();
  EXPECT_EQ(py::str(array.dtype()).cast<std::string>(), "int32");
  EXPECT_TRUE(array.attr("tolist")().equal(eval("[-1, 7]")));
  // With the file deleted, the second tensor has nothing to load, and the loader's "Failed to open
  // the file" error comes through without the accessor's "Cls.k" prefix.
  std::remove(path.c_str());
  // A file that cannot be read: the loader's own error.
  ExternalDataInfo missing{path, 0, 8, {2}, ZIL_DATATYPE_INT_32};
  attrs->add("k",
             std::make_shared<IrStaticTensor>(
                 "s", std::vector<uint32_t>{2}, 8, missing, ZIL_DATATYPE_INT_32,
                 ZIL_DATATYPE_INT_32, false, IrQuantizationInfo(), AxisFormat::NOT_YET_DEFINED,
                 AxisFormat::NOT_YET_DEFINED, false, std::vector<uint32_t>{}, nullptr),
             CORE);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetInt32Array>(); }),
            "Failed to open the file: " + path);
}

// The list kinds read dims[0] elements from the flat data: with dims [2, 3] that is the first two
// of the six floats.
TEST_F(ListKinds, FirstExtentWords) {
  attrs->add("k", tensorOf<float>({2, 3}, {0.5f, 1.5f, 2, 3, 4, 5}, ZIL_DATATYPE_FLOAT_32), CORE);
  EXPECT_TRUE(get<GetFloatList>().equal(eval("[0.5, 1.5]")));
  // GetUintList reads the same 4-byte words as uint32, so 0.5f and 1.5f come back as their
  // IEEE-754 bit patterns.
  EXPECT_TRUE(get<GetUintList>().equal(eval("[1056964608, 1069547520]")));  // the bits
  // Dims [3, 0] pass the rank and type checks, but reading three elements from an empty buffer
  // hits the bounds check inside IrStaticTensor, which raises out_of_range.
  attrs->add("k", tensorOf<uint32_t>({3, 0}, {}, ZIL_DATATYPE_UINT_32), CORE);
  EXPECT_EQ(errorText<std::out_of_range>([&] { get<GetFloatList>(); }),
            "Index out of bounds for IrStaticTensor");
}

// A rank-0 tensor is refused before any element is read, and the message names the tensor ("p"),
// the attribute and the class.
TEST_F(ListKinds, RankAndTypeAreCheckedFirst) {
  attrs->add("k", tensorOf<uint32_t>({}, {}, ZIL_DATATYPE_UINT_32, "p"), CORE);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { get<GetUintList>(); }),
            "Cls.k: Tensor p of attribute k has no dims, so it has no first extent to read");
  // A FLOAT_16 tensor has 2-byte elements, so both the list kinds and GetInt32Array refuse it
  // because they need 4-byte words.
  attrs->add("k", tensorOf<uint16_t>({2}, {1, 2}, ZIL_DATATYPE_FLOAT_16, "p"), CORE);
  EXPECT_EQ(errorText<std::invalid_argument>([&] { get<GetFloatList>(); }),
            "Cls.k: Tensor p of attribute k has data type ZIL_DATATYPE_FLOAT_16, but 4-byte "
            "elements are needed");
  EXPECT_EQ(errorText<std::invalid_argument>([&] { get<GetInt32Array>(); }),
            "Cls.k: Tensor p of attribute k has data type ZIL_DATATYPE_FLOAT_16, but 4-byte "
            "elements are needed");
}

// The dims [2] need 2 × 4 = 8 bytes but the size field says 6, so the read is refused before any
// data is copied.
TEST_F(TensorKinds, Int32ArrayRefusesShortData) {
  // Six bytes behind dims [2]: the tensor's own size field says what its buffer holds.
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0};
  attrs->add("k",
             std::make_shared<IrStaticTensor>("s", std::vector<uint32_t>{2}, 6, bytes.data(),
                                              ZIL_DATATYPE_INT_32),
             CORE);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetInt32Array>(); }),
            "Cls.k: Tensor s holds 6 bytes of data but its dims need 8");
}

// Each case stores a scalar under "k", and the expected stored data type shows, for example, that
// SetEnum writes a UINT_8.
TEST_F(SetterKinds, ScalarsReplaceWhateverWasThere) {
  struct Case {
    std::function<void()> write;
    Zil_DataType_t stored;
  };
  const std::vector<Case> cases = {
      {[&] { set<SetStr>("x"); }, ZIL_DATATYPE_STRING},
      {[&] { set<SetBool>(true); }, ZIL_DATATYPE_BOOL_8},
      {[&] { set<SetInt32>(-2); }, ZIL_DATATYPE_INT_32},
      {[&] { set<SetUint32>(2); }, ZIL_DATATYPE_UINT_32},
      {[&] { set<SetUint8>(255); }, ZIL_DATATYPE_UINT_8},
      {[&] { set<SetFloat>(0.5f); }, ZIL_DATATYPE_FLOAT_32},
      {[&] { set<SetEnum>(ops::IrPaddingStrategies::PADDING_SIZE_INVALID); }, ZIL_DATATYPE_UINT_8},
  };
  // Each write replaces the attribute and keeps the usage the replaced one had.
  for (const IrAttrUsageType usage : {IrAttrUsageType::IR_ATTR_USAGE_CORE, LEGACY}) {
    // Each pass starts again from a single tensor attribute of the given usage, so the first
    // scalar write replaces a tensor and every later write replaces a scalar.
    attrs->clear();
    attrs->add("k", tensorOf<float>({1}, {1.0f}, ZIL_DATATYPE_FLOAT_32), usage);
    for (const Case& c : cases) {
      c.write();
      EXPECT_EQ(attrs->getAttribute("k").getDataType(), c.stored);
      EXPECT_EQ(attrs->getAttribute("k").getAttrType(), ZIL_PARAMTYPE_SCALAR);
      EXPECT_EQ(attrs->getAttribute("k").getAttrUsage(), usage);
    }
    // The last write in the loop is SetEnum with PADDING_SIZE_INVALID, and it leaves the byte 255.
    EXPECT_EQ(attrs->getAttr<uint8_t>("k"), 255);
  }
  // A new attribute takes the property's usage.
  attrs->clear();
  // With the map empty there is no usage to keep, so the new attribute takes spec.usage, and the
  // size of 1 shows that only "k" was added.
  spec.usage = LEGACY;
  set<SetStr>("y");
  EXPECT_TRUE(attrs->isLegacyAttr("k"));
  EXPECT_EQ(attrs->size(), 1u);
}

// A list setter stores a one-dimensional STATIC tensor of dims [n], named after the key until
// spec.tensorName gives another name.
TEST_F(SetterKinds, ListsBecomeOneDimensionalTensors) {
  set<SetUint32List>({3, 1, 2});
  auto tensor = attrs->getStaticTensor("k");
  EXPECT_EQ(tensor->name(), "k");
  EXPECT_EQ(tensor->dims(), (std::vector<uint32_t>{3}));
  EXPECT_EQ(tensor->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(tensor->getElement<uint32_t>(2), 2u);
  EXPECT_EQ(tensor->getTensorType(), IR_TENSOR_TYPE_STATIC);
  spec.tensorName = "basic_order";
  set<SetFloatList>({0.25f, 0.5f});
  tensor = attrs->getStaticTensor("k");
  EXPECT_EQ(tensor->name(), "basic_order");
  EXPECT_EQ(tensor->dataType(), ZIL_DATATYPE_FLOAT_32);
  // Two floats take 2 × 4 = 8 bytes.
  EXPECT_EQ(tensor->getDataSize(), 8u);
  EXPECT_EQ(tensor->getElement<float>(1), 0.5f);
  // An empty list still gives a tensor, with dims [0], and GetArray reads it back as an empty
  // array.
  set<SetUint32List>({});
  EXPECT_EQ(attrs->getStaticTensor("k")->dims(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(get<GetArray>().size(), 0);
}

// SetTensor stores the given pointer itself, so the stored tensor compares equal to the one passed
// in.
TEST_F(SetterKinds, TensorIsSharedAndNullRefused) {
  auto tensor = tensorOf<int32_t>({2}, {1, 2}, ZIL_DATATYPE_INT_32);
  set<SetTensor>(tensor);
  EXPECT_EQ(attrs->getStaticTensor("k"), tensor);
  // A null tensor is refused by add with invalid_argument, and the tensor stored before remains.
  EXPECT_EQ(errorText<std::invalid_argument>([&] { set<SetTensor>(nullptr); }),
            "add: Static tensor for attr k must not be empty");
  EXPECT_EQ(attrs->getStaticTensor("k"), tensor);
}

// Each value is evaluated in Python, cast to the setter's Value type and stored under the name
// "k"; the cases show that 1.7 becomes 1, an int64 -1 wraps to 4294967295, and a transposed 2x3
// array is stored as [3, 2] in its transposed order.
TEST_F(ArraySetters, ForcedCastsAndShapes) {
  using U = SetUint32Array::Value;
  using I = SetInt32Array::Value;
  struct Case {
    std::string value;
    bool unsignedArray;
    std::vector<uint32_t> dims;
    Zil_DataType_t stored;
    std::string readBack;
  };
  const std::vector<Case> cases = {
      {"[1, 2, 3]", true, {3}, ZIL_DATATYPE_UINT_32, "[1, 2, 3]"},
      {"np.array([1.7])", true, {1}, ZIL_DATATYPE_UINT_32, "[1]"},
      {"np.array([-1], np.int64)", true, {1}, ZIL_DATATYPE_UINT_32, "[4294967295]"},
      {"np.arange(6).reshape(2, 3).T",
       true,
       {3, 2},
       ZIL_DATATYPE_UINT_32,
       "[[0, 3], [1, 4], [2, 5]]"},
      {"[[-1, 2]]", false, {1, 2}, ZIL_DATATYPE_INT_32, "[[-1, 2]]"},
  };
  for (const Case& c : cases) {
    if (c.unsignedArray) {
      set<SetUint32Array>(eval(c.value).cast<U>());
    } else {
      set<SetInt32Array>(eval(c.value).cast<I>());
    }
    auto tensor = attrs->getStaticTensor("k");
    EXPECT_EQ(tensor->name(), "k") << c.value;
    EXPECT_EQ(tensor->dims(), c.dims) << c.value;
    EXPECT_EQ(tensor->dataType(), c.stored) << c.value;
    EXPECT_TRUE(get<GetArray>().attr("tolist")().equal(eval(c.readBack))) << c.value;
  }
  // A 0-d array: a scalar tensor, as IrStaticTensor(name, [], array, data type) takes it.
  set<SetUint32Array>(eval("5").cast<U>());
  EXPECT_TRUE(attrs->getStaticTensor("k")->dims().empty());
  const std::vector<uint8_t> five{5, 0, 0, 0};
  EXPECT_TRUE(std::ranges::equal(attrs->getStaticTensor("k")->dataView(), five));
}

// SetInt32ArrayAsUint32 keeps the shape [2, 2] but stores UINT_32 words, so -1 becomes 4294967295
// and the tensor takes spec.tensorName.
TEST_F(ArraySetters, Int32ArrayStoredAsUint32) {
  spec.name = "pad_amount";
  spec.tensorName = "pad_amount";
  set<SetInt32ArrayAsUint32>(eval("[[-1, 2], [3, 4]]").cast<SetInt32ArrayAsUint32::Value>());
  auto tensor = attrs->getStaticTensor("pad_amount");
  EXPECT_EQ(tensor->name(), "pad_amount");
  EXPECT_EQ(tensor->dataType(), ZIL_DATATYPE_UINT_32);
  EXPECT_EQ(tensor->dims(), (std::vector<uint32_t>{2, 2}));
  EXPECT_EQ(tensor->getElement<uint32_t>(0), 4294967295u);
}

// With readsFirst set, both the getter and the setter first read "arg_type" as a string, so "k" is
// never reached while arg_type is missing or is not a STRING.
TEST_F(AccessorFailures, StringReadFirstAndMissingMap) {
  spec.readsFirst = "arg_type";
  attrs->add<uint32_t>("k", 1);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetUint32>(); }),
            "assertAttrExists: Attribute: arg_type not present.");
  EXPECT_EQ(errorText<std::runtime_error>([&] { set<SetUint32>(5); }),
            "assertAttrExists: Attribute: arg_type not present.");
  // The setter failed on arg_type before it wrote anything, so "k" still holds 1.
  EXPECT_EQ(attrs->getAttr<uint32_t>("k"), 1u);  // the failed setter stored nothing
  attrs->add<int32_t>("arg_type", 0);
  EXPECT_EQ(errorText<std::runtime_error>([&] { get<GetUint32>(); }),
            "getAttr: Invalid requested type: ZIL_DATATYPE_STRING for attr: arg_type with type: "
            "ZIL_DATATYPE_INT_32");
  attrs->add<std::string>("arg_type", "Argmax");
  EXPECT_EQ(get<GetUint32>(), 1u);

  // An op built without an attribute map is refused by the accessor's own check, and the setter's
  // message uses the prefix "Cls.k.set" instead of "Cls.k".
  IrOp bare("bare", "t");
  const Accessor accessor{&spec, "Cls"};
  EXPECT_EQ(errorText<std::runtime_error>([&] { GetBool::read(bare, accessor); }),
            "Cls.k: Op bare has no attribute map");
  EXPECT_EQ(errorText<std::runtime_error>([&] { SetBool::write(bare, true, accessor); }),
            "Cls.k.set: Op bare has no attribute map");
}

}  // namespace
