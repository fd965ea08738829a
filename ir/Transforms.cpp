/*
 * Maps transform kinds to and from their names through one shared table, and writes each concrete
 * transform as a multi-line JSON object. Cast writes its target data type as an escaped string
 * scalar attribute. Reshape and Transpose both go through serializeUint32Tensor, which writes one
 * uint32 tensor attribute whose only dimension is the list's length.
 */
#include "ir/Transforms.hpp"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace modeltools {

namespace {

// Both name lookups scan this table linearly, so each enum value and its name are paired in one
// place. A value missing from the table converts to "UNKNOWN", which then converts back to
// TRANSFORM_UNKNOWN.
constexpr std::array<std::pair<TransformType, std::string_view>, 3> kTransformNames{{
    {TransformType::TRANSFORM_CAST, "Cast"},
    {TransformType::TRANSFORM_RESHAPE, "Reshape"},
    {TransformType::TRANSFORM_TRANSPOSE, "Transpose"},
}};

// `text` as the body of a JSON string: quotes, backslashes and control characters escaped.
std::string jsonEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// "[a, b, c]"
std::string listText(const std::vector<uint32_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    // The separator goes only between elements, so an empty list gives "[]" and {7} gives "[7]".
    if (i != 0) out += ", ";
    out += std::to_string(values[i]);
  }
  out += "]";
  return out;
}

// The object of a transform whose one attribute is a uint32 tensor named `attrName`.
std::string serializeUint32Tensor(std::string_view typeName, std::string_view attrName,
                                  const std::vector<uint32_t>& values) {
  std::string out;
  out.append("{\n\"type\": \"").append(typeName).append("\",\n");
  out += "\"tensor_attributes\": [\n{\n";
  out.append("\"").append(attrName).append("\": {\n");
  out += "\"dtype\": \"uint32\",\n";
  // The tensor is always one-dimensional: shape {2, 3, 4} gives "dims": [3] and "data": [2, 3, 4].
  out += "\"dims\": [" + std::to_string(values.size()) + "],\n";
  out += "\"data\": " + listText(values) + "\n";
  out += "}\n}\n]\n}";
  return out;
}

}  // namespace

std::string convertTransformTypeToString(TransformType type) {
  for (const auto& [value, name] : kTransformNames) {
    if (value == type) return std::string(name);
  }
  return "UNKNOWN";
}

TransformType getTransformTypeFromString(const std::string& text) {
  for (const auto& [value, name] : kTransformNames) {
    if (name == text) return value;
  }
  return TransformType::TRANSFORM_UNKNOWN;
}

std::string CastTransform::serialize() const {
  std::string out = "{\n\"type\": \"Cast\",\n";
  out += "\"scalar_attributes\": [\n{\n";
  out += "\"to_dtype\": {\n";
  out += "\"dtype\": \"string\",\n";
  // Escaping keeps a quote or backslash in the data type name from ending the JSON string early.
  out += "\"data\": \"" + jsonEscaped(toDtype) + "\"\n";
  out += "}\n}\n]\n}";
  return out;
}

std::string ReshapeTransform::serialize() const {
  return serializeUint32Tensor("Reshape", "shape", shape);
}

std::string TransposeTransform::serialize() const {
  return serializeUint32Tensor("Transpose", "perm", perm);
}

}  // namespace modeltools
