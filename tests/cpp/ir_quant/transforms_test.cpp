// Constant-data transforms, their JSON text and the transform manager.
#include "ir/Transforms.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ir/TransformManager.hpp"

using namespace modeltools;

namespace {

// Values 0 to 2 map to names, and any other byte maps to "UNKNOWN". Parsing needs an exact,
// case-sensitive match of the whole string, so trailing spaces, empty text and "UNKNOWN" itself
// all give the unknown type.
TEST(TransformType, Texts) {
  const std::vector<std::pair<uint8_t, std::string>> toText = {
      {0, "Cast"}, {1, "Reshape"}, {2, "Transpose"}, {3, "UNKNOWN"}, {255, "UNKNOWN"}};
  for (const auto& [value, expected] : toText) {
    EXPECT_EQ(convertTransformTypeToString(static_cast<TransformType>(value)), expected);
  }
  const std::vector<std::pair<std::string, TransformType>> fromText = {
      {"Cast", TransformType::TRANSFORM_CAST},
      {"Reshape", TransformType::TRANSFORM_RESHAPE},
      {"Transpose", TransformType::TRANSFORM_TRANSPOSE},
      {"cast", TransformType::TRANSFORM_UNKNOWN},
      {"Cast ", TransformType::TRANSFORM_UNKNOWN},
      {"", TransformType::TRANSFORM_UNKNOWN},
      {"UNKNOWN", TransformType::TRANSFORM_UNKNOWN},
      {std::string("Cast\0x", 6), TransformType::TRANSFORM_UNKNOWN},
  };
  for (const auto& [text, expected] : fromText) {
    SCOPED_TRACE(text);
    EXPECT_EQ(getTransformTypeFromString(text), expected);
  }
}

// The serialized form puts each brace and bracket on its own line with no indentation. Cast stores
// its target type as a string scalar attribute.
const std::string kCastFloat32 =
    "{\n"
    "\"type\": \"Cast\",\n"
    "\"scalar_attributes\": [\n"
    "{\n"
    "\"to_dtype\": {\n"
    "\"dtype\": \"string\",\n"
    "\"data\": \"float32\"\n"
    "}\n"
    "}\n"
    "]\n"
    "}";

// Reshape writes its shape as a uint32 tensor attribute: dims holds the element count and data
// holds the values, separated by a comma and a space.
const std::string kReshapeImage =
    "{\n"
    "\"type\": \"Reshape\",\n"
    "\"tensor_attributes\": [\n"
    "{\n"
    "\"shape\": {\n"
    "\"dtype\": \"uint32\",\n"
    "\"dims\": [4],\n"
    "\"data\": [1, 3, 224, 224]\n"
    "}\n"
    "}\n"
    "]\n"
    "}";

const std::string kTransposeZero =
    "{\n\"type\": \"Transpose\",\n\"tensor_attributes\": [\n{\n\"perm\": {\n"
    "\"dtype\": \"uint32\",\n\"dims\": [1],\n\"data\": [0]\n}\n}\n]\n}";

// An empty shape gives dims [0] and an empty data list.
const std::string kReshapeEmpty =
    "{\n\"type\": \"Reshape\",\n\"tensor_attributes\": [\n{\n\"shape\": {\n"
    "\"dtype\": \"uint32\",\n\"dims\": [0],\n\"data\": []\n}\n}\n]\n}";

// Wraps already-escaped text in the Cast layout, so the escaping test compares only the data
// field.
std::string castWithData(const std::string& escapedData) {
  return "{\n\"type\": \"Cast\",\n\"scalar_attributes\": [\n{\n\"to_dtype\": {\n"
         "\"dtype\": \"string\",\n\"data\": \"" +
         escapedData + "\"\n}\n}\n]\n}";
}

// The largest uint32 is written out in full decimal.
TEST(Transforms, SerializeEachKind) {
  const std::vector<std::pair<std::shared_ptr<BaseTransform>, std::string>> cases = {
      {std::make_shared<CastTransform>("float32"), kCastFloat32},
      {std::make_shared<ReshapeTransform>(std::vector<uint32_t>{1, 3, 224, 224}), kReshapeImage},
      {std::make_shared<TransposeTransform>(std::vector<uint32_t>{0}), kTransposeZero},
      {std::make_shared<ReshapeTransform>(std::vector<uint32_t>{}), kReshapeEmpty},
      {std::make_shared<TransposeTransform>(std::vector<uint32_t>{0, 4294967295u}),
       "{\n\"type\": \"Transpose\",\n\"tensor_attributes\": [\n{\n\"perm\": {\n"
       "\"dtype\": \"uint32\",\n\"dims\": [2],\n\"data\": [0, 4294967295]\n}\n}\n]\n}"},
  };
  for (const auto& [transform, expected] : cases) {
    EXPECT_EQ(transform->serialize(), expected);
  }
}

TEST(Transforms, CastDataTypeIsEscapedForJson) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"float16", "float16"},
      {"", ""},
      {"a\"b", "a\\\"b"},
      {"back\\slash", "back\\\\slash"},
      {"line\nbreak\ttab\r", "line\\nbreak\\ttab\\r"},
      {std::string("nul\0bell\x07", 9), "nul\\u0000bell\\u0007"},
      {"\x1f\b\f", "\\u001f\\b\\f"},
  };
  for (const auto& [name, escaped] : cases) {
    SCOPED_TRACE(escaped);
    EXPECT_EQ(CastTransform(name).serialize(), castWithData(escaped));
    EXPECT_EQ(CastTransform(name).toDtype, name);  // the name itself is kept as given
  }
}

std::shared_ptr<TransformManager> managerWith(
    const std::vector<std::shared_ptr<BaseTransform>>& transforms) {
  // A fresh manager filled through populateTransforms.
  auto m = std::make_shared<TransformManager>();
  m->populateTransforms(transforms);
  return m;
}

TEST(TransformManager, SerializeLists) {
  auto cast = std::make_shared<CastTransform>("float32");
  auto reshape = std::make_shared<ReshapeTransform>(std::vector<uint32_t>{1, 3, 224, 224});
  auto transpose = std::make_shared<TransposeTransform>(std::vector<uint32_t>{0});

  // An empty manager still prints the brackets with an empty line between them. Entries are joined
  // by ",\n".
  EXPECT_EQ(TransformManager().serializeTransforms(), "\"transforms\": [\n\n]");
  EXPECT_EQ(managerWith({cast})->serializeTransforms(),
            "\"transforms\": [\n" + kCastFloat32 + "\n]");
  EXPECT_EQ(managerWith({cast, reshape, transpose})->serializeTransforms(),
            "\"transforms\": [\n" + kCastFloat32 + ",\n" + kReshapeImage + ",\n" + kTransposeZero +
                "\n]");

  // Adding the same pointer twice stores and prints it twice, with no deduplication.
  TransformManager twice;
  twice.addTransform(reshape);
  twice.addTransform(reshape);
  EXPECT_EQ(twice.serializeTransforms(),
            "\"transforms\": [\n" + kReshapeImage + ",\n" + kReshapeImage + "\n]");
}

// Null pointers are dropped by both addTransform and populateTransforms. The other pointers keep
// their order, and fetchTransforms returns the same objects that were added.
TEST(TransformManager, EmptyPointersAreSkippedAndTransformsShared) {
  auto cast = std::make_shared<CastTransform>("float32");
  auto reshape = std::make_shared<ReshapeTransform>(std::vector<uint32_t>{2});
  TransformManager m;
  m.addTransform(nullptr);
  m.populateTransforms({nullptr, cast, nullptr, reshape});
  m.addTransform(cast);
  const auto list = m.fetchTransforms();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], cast);
  EXPECT_EQ(list[1], reshape);
  EXPECT_EQ(list[2], cast);

  // Populating from the manager's own list appends a copy of it.
  m.populateTransforms(m.fetchTransforms());
  EXPECT_EQ(m.fetchTransforms().size(), 6u);
}

// copyFrom appends the source's pointers after the target's own and leaves the source as it was. A
// null source changes nothing, and copying from itself doubles the list.
TEST(TransformManager, CopyFromAppendsAndKeepsTheSource) {
  auto cast = std::make_shared<CastTransform>("float32");
  auto reshape = std::make_shared<ReshapeTransform>(std::vector<uint32_t>{1, 3, 224, 224});
  auto transpose = std::make_shared<TransposeTransform>(std::vector<uint32_t>{0});
  auto target = managerWith({cast});
  auto source = managerWith({reshape, transpose});

  target->copyFrom(source);
  EXPECT_EQ(target->serializeTransforms(), "\"transforms\": [\n" + kCastFloat32 + ",\n" +
                                               kReshapeImage + ",\n" + kTransposeZero + "\n]");
  EXPECT_EQ(source->fetchTransforms(),
            (std::vector<std::shared_ptr<BaseTransform>>{reshape, transpose}));
  EXPECT_EQ(target->fetchTransforms()[1], reshape);  // same object, not a copy

  target->copyFrom(nullptr);
  EXPECT_EQ(target->fetchTransforms().size(), 3u);

  auto self = managerWith({cast, reshape});
  self->copyFrom(self);
  EXPECT_EQ(self->fetchTransforms(),
            (std::vector<std::shared_ptr<BaseTransform>>{cast, reshape, cast, reshape}));
}

// moveFrom replaces the target's list with the source's and leaves the source empty.
TEST(TransformManager, MoveFromTakesTheListOver) {
  auto cast = std::make_shared<CastTransform>("float32");
  auto reshape = std::make_shared<ReshapeTransform>(std::vector<uint32_t>{1, 3, 224, 224});
  auto target = managerWith({cast});
  auto source = managerWith({reshape});

  target->moveFrom(source);
  EXPECT_EQ(target->serializeTransforms(), "\"transforms\": [\n" + kReshapeImage + "\n]");
  EXPECT_TRUE(source->fetchTransforms().empty());
  EXPECT_EQ(source->serializeTransforms(), "\"transforms\": [\n\n]");
  // A use count of 1 means only the test still holds cast, so the target let go of it.
  EXPECT_EQ(cast.use_count(), 1);  // the target's old list was released

  // A null source leaves the list as it was.
  target->moveFrom(nullptr);
  EXPECT_EQ(target->fetchTransforms().size(), 1u);

  // Moving from itself keeps the list.
  target->moveFrom(target);
  EXPECT_EQ(target->fetchTransforms(), (std::vector<std::shared_ptr<BaseTransform>>{reshape}));
}

}  // namespace
