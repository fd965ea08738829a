// The Python properties of the op classes. A property reads, and where it has a setter writes,
// the op attribute whose key is the property's name, with a fixed data type, converting between
// the attribute and a Python value. Each kind of getter and setter below is one struct whose
// read / write does the work (compiled once, in OpProperties.cpp); an op class lists its
// properties as rows of (getter kind, setter kind, spec) in a table (python/ops/OpClassBinding.hpp
// turns the table into pybind11 properties, one instantiation per class and kind in use).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrEnums.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ops/IrOp.hpp"

namespace modeltools::irgraph_wrapper_api {

// What a property row says beyond its kinds.
struct PropertySpec {
  // The property's name, which is also the attribute key.
  const char* name;
  // The usage a setter writes.
  IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE;
  // The name of the tensor a list setter creates; the key when null.
  const char* tensorName = nullptr;
  // A string attribute that getter and setter read (and check) before their own key.
  const char* readsFirst = nullptr;
  // The value a float or uint32 getter returns when the key is absent (only when set).
  bool hasAbsentValue = false;
  double absentValue = 0.0;
};

// One property as bound to one class: its PropertySpec and the Python class that owns it, whose name
// prefixes the accessor's failure texts ("TransposeOp.perm: ...").
struct Accessor {
  const PropertySpec* spec;
  const char* owner;
};

// ---- Getter kinds: Result is the Python-facing type, read does the work. ----

// string -> str (decoded as UTF-8).
struct GetStr {
  using Result = pybind11::str;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// bool -> bool.
struct GetBool {
  using Result = bool;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// int32 -> int.
struct GetInt32 {
  using Result = int32_t;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// uint32 -> int (or the PropertySpec's absent value).
struct GetUint32 {
  using Result = uint32_t;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// float -> float (or the PropertySpec's absent value).
struct GetFloat {
  using Result = float;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// uint32 once the op is canonicalised, int32 before -> int.
struct GetIndex {
  using Result = pybind11::int_;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// uint8 -> IrPaddingStrategies (also for a byte no member names).
struct GetEnum {
  using Result = ops::IrPaddingStrategies;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// uint8 -> bool (not 0).
struct GetUint8AsBool {
  using Result = bool;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// bool -> int 1 or 0.
struct GetBoolAsInt {
  using Result = pybind11::int_;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// tensor -> a NumPy array holding a copy of its data (staticTensorToNumpy).
struct GetArray {
  using Result = pybind11::array;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// tensor of 4-byte elements -> an int32 NumPy array of its dims, the elements taken as signed
// 32-bit integers.
struct GetInt32Array {
  using Result = pybind11::array;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// tensor of 4-byte elements -> a list of its first dims[0] elements as unsigned 32-bit integers.
struct GetUintList {
  using Result = pybind11::list;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};
// tensor of 4-byte elements -> a list of its first dims[0] elements as 32-bit floats.
struct GetFloatList {
  using Result = pybind11::list;
  static Result read(const ops::IrOp& op, const Accessor& accessor);
};

// ---- Setter kinds: Value is the Python-facing argument type, write does the work. ----

// No setter: the property is read-only.
struct ReadOnly {};

struct SetStr {
  using Value = std::string;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
struct SetBool {
  using Value = bool;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
struct SetInt32 {
  using Value = int32_t;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
struct SetUint32 {
  using Value = uint32_t;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// An index written as the op reads it: INT_32 until the op is canonicalised (what its
// canonicalisation reads), UINT_32 after. A value outside that type: TypeError.
struct SetIndex {
  using Value = int64_t;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
struct SetUint8 {
  using Value = uint8_t;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// An int of 0 to 255 stored as a bool (not 0), for keys whose op keeps a bool.
struct SetUint8AsBool {
  using Value = uint8_t;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
struct SetFloat {
  using Value = float;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// The member's number as a uint8 scalar.
struct SetEnum {
  using Value = ops::IrPaddingStrategies;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// Any array-like, cast to uint32 by NumPy: a new tensor named like the key, dims the shape.
struct SetUint32Array {
  using Value = pybind11::array_t<uint32_t, pybind11::array::forcecast>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// Any array-like, cast to int32 by NumPy: a new tensor named like the key, dims the shape.
struct SetInt32Array {
  using Value = pybind11::array_t<int32_t, pybind11::array::forcecast>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// As SetInt32Array, but the tensor (named by the PropertySpec) is UINT_32 over the same bits.
struct SetInt32ArrayAsUint32 {
  using Value = pybind11::array_t<int32_t, pybind11::array::forcecast>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// A list: a new one-dimensional UINT_32 tensor (named by the PropertySpec, else like the key).
struct SetUint32List {
  using Value = std::vector<uint32_t>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// A list: a new one-dimensional FLOAT_32 tensor (named by the PropertySpec, else like the key).
struct SetFloatList {
  using Value = std::vector<float>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};
// The given tensor object itself, shared.
struct SetTensor {
  using Value = std::shared_ptr<IrStaticTensor>;
  static void write(ops::IrOp& op, const Value& value, const Accessor& accessor);
};

}  // namespace modeltools::irgraph_wrapper_api
