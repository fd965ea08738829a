// The parameters of one op: a map from attribute name to IrAttribute, ordered by byte-wise name
// comparison. Ops share it through a shared pointer, so what an op constructor writes here the
// caller sees too. Getters are strictly typed: a value reads back only as the type it was
// stored with. The attributes are kept in one array in name order (an op has a few of them),
// so adding or removing one moves the others: references to attributes last only until the
// map changes.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ir/IrAttribute.hpp"
#include "ir/ModificationStamp.hpp"
#include "ir/SmallList.hpp"

namespace modeltools {

class IrAttributes {
 public:
  using AttributeMap = std::map<std::string, IrAttribute>;
  using Entry = std::pair<std::string, IrAttribute>;
  using const_iterator = const Entry*;

  IrAttributes() = default;
  explicit IrAttributes(const AttributeMap& attributes) {
    this->attributes.assign(attributes.begin(), attributes.end());
  }

  bool has(const std::string& name) const { return find(name) != nullptr; }
  // Throws std::runtime_error "assertAttrExists: Attribute: <name> not present." when absent.
  void assertAttrExists(const std::string& name) const;

  // The attribute itself (assertAttrExists first).
  const IrAttribute& getAttribute(const std::string& name) const;

  // The value of a scalar attribute stored with exactly T's data type; the string by reference.
  // Throws std::runtime_error when absent, not a scalar, or stored with another data type.
  template <IrAttrValueType T>
  std::conditional_t<std::is_same_v<T, std::string>, const std::string&, T> getAttr(
      const std::string& name) const {
    const IrAttribute& attribute = getScalarAttr(name, attrDataTypeOf<T>);
    if constexpr (std::is_same_v<T, std::string>) {
      return attribute.getStringValue();
    } else if constexpr (std::is_same_v<T, float>) {
      return attribute.getFloatValue();
    } else if constexpr (std::is_same_v<T, bool>) {
      return attribute.getIntegerValue() != 0;
    } else {
      return static_cast<T>(attribute.getIntegerValue());
    }
  }

  // The tensor of a tensor attribute. Throws std::runtime_error when absent, when the attribute
  // is a scalar, or when it is a tensor attribute without a tensor.
  std::shared_ptr<IrStaticTensor> getStaticTensor(const std::string& name) const;
  std::string getStaticTensorName(const std::string& name) const;
  // The tensors of all tensor attributes that hold one, in name order.
  std::vector<std::shared_ptr<IrStaticTensor>> getStaticTensors() const;

  std::vector<std::string> listNames() const;
  std::size_t size() const { return attributes.size(); }
  // Makes room for count attributes in all, so that adding up to that many allocates nothing
  // more (and leaves no spare room when the map then holds exactly count).
  void reserve(std::size_t count) { attributes.reserve(count); }
  bool empty() const { return attributes.empty(); }
  const_iterator begin() const { return attributes.begin(); }
  const_iterator end() const { return attributes.end(); }

  bool isCoreAttr(const std::string& name) const;
  bool isSupplAttr(const std::string& name) const;
  bool isLegacyAttr(const std::string& name) const;

  // Adding replaces any attribute of that name, whatever its kind and data type.
  template <IrAttrValueType T>
  void add(const std::string& name, const T& value,
           IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE) {
    addAttribute(name, IrAttribute(value, usage));
  }
  void add(const std::string& name, const char* value,
           IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE) {
    add<std::string>(name, value, usage);
  }
  // A tensor attribute sharing the tensor; an empty pointer throws std::invalid_argument.
  void add(const std::string& name, const std::shared_ptr<IrStaticTensor>& tensor,
           IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE);
  void addAttribute(const std::string& name, const IrAttribute& attribute);

  // Writes a default: adds the value only when no attribute of that name exists (a present
  // value of any kind and data type is kept). Returns true when it added.
  template <IrAttrValueType T>
  bool addIfAbsent(const std::string& name, const T& value,
                   IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE) {
    // One search: the attribute is made in place only when the name is free.
    const auto at = lowerBound(name);
    if (at != attributes.end() && at->first == name) return false;
    attributes.insert(static_cast<std::size_t>(at - attributes.begin()),
                      Entry(name, IrAttribute(value, usage)));
    stamp = nextModificationStamp();
    return true;
  }
  bool addIfAbsent(const std::string& name, const char* value,
                   IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE) {
    return addIfAbsent<std::string>(name, value, usage);
  }
  bool addIfAbsent(const std::string& name, const std::shared_ptr<IrStaticTensor>& tensor,
                   IrAttrUsageType usage = IrAttrUsageType::IR_ATTR_USAGE_CORE);

  // Throws std::invalid_argument "remove: Unable to remove attr<name>. Does not exist." when
  // absent.
  void remove(const std::string& name);
  void clear() {
    attributes.clear();
    stamp = nextModificationStamp();
  }

  // Changes with every change of the map (add, remove, clear, assignment from another map).
  uint64_t getStamp() const { return stamp; }

  // Same names, and each attribute equal to the one of the same name.
  bool operator==(const IrAttributes& other) const;
  bool operator!=(const IrAttributes& other) const { return !(*this == other); }

 private:
  const IrAttribute& getScalarAttr(const std::string& name, Zil_DataType_t requested) const;
  Entry* lowerBound(const std::string& name);
  const IrAttribute* find(const std::string& name) const;

  // In name order, without spare room in the map itself (16 bytes).
  SmallList<Entry, 0> attributes;
  uint64_t stamp = nextModificationStamp();
};

}  // namespace modeltools
