/*
 * Implements the attribute map as a sorted array searched by binary search on the name. Lookups go
 * through find or lowerBound, and the getters add kind and data-type checks on top of
 * getAttribute. Each mutation inserts or erases at the lower-bound index, so the array stays in
 * name order, and then takes a new modification stamp. Equality relies on that order to compare
 * entries pairwise.
 */
#include "ir/IrAttributes.hpp"

#include <algorithm>
#include <stdexcept>

#include "ir/IrStaticTensor.hpp"
#include "platform/DataTypeUtils.hpp"

namespace modeltools {

namespace {

// Comparator for std::lower_bound: it is true for entries before the name, so the search lands on
// the first entry whose name is not less than it.
bool nameBefore(const IrAttributes::Entry& entry, const std::string& name) {
  return entry.first < name;
}

}  // namespace

// Mutable form of the search, giving the insertion or erase point. For names {"axis", "bias"} and
// "beta" it points at "bias".
IrAttributes::Entry* IrAttributes::lowerBound(const std::string& name) {
  return std::lower_bound(attributes.begin(), attributes.end(), name, nameBefore);
}

const IrAttribute* IrAttributes::find(const std::string& name) const {
  const auto at = std::lower_bound(attributes.begin(), attributes.end(), name, nameBefore);
  // A lower bound is a match only when its name equals the one sought; otherwise the name is
  // absent.
  return at != attributes.end() && at->first == name ? &at->second : nullptr;
}

void IrAttributes::assertAttrExists(const std::string& name) const {
  if (!has(name)) {
    throwError("assertAttrExists", "Attribute: ", name, " not present.");
  }
}

const IrAttribute& IrAttributes::getAttribute(const std::string& name) const {
  const IrAttribute* attribute = find(name);
  // On a miss assertAttrExists always throws, so the null pointer is never dereferenced.
  if (attribute == nullptr) assertAttrExists(name);
  return *attribute;
}

const IrAttribute& IrAttributes::getScalarAttr(const std::string& name,
                                               Zil_DataType_t requested) const {
  const IrAttribute& attribute = getAttribute(name);
  // The kind is checked before the data type, so a tensor attribute fails as not a scalar even
  // when its data type matches. A value stored as INT_32 and requested as INT_64 fails the second
  // check; no conversion is attempted.
  if (attribute.getAttrType() != ZIL_PARAMTYPE_SCALAR) {
    throwError("getAttr", "Attribute ", name, " is not a scalar type");
  }
  if (attribute.getDataType() != requested) {
    throwError("getAttr", "Invalid requested type: ", dataTypeToEnumName(requested),
               " for attr: ", name, " with type: ", dataTypeToEnumName(attribute.getDataType()));
  }
  return attribute;
}

std::shared_ptr<IrStaticTensor> IrAttributes::getStaticTensor(const std::string& name) const {
  const IrAttribute& attribute = getAttribute(name);
  if (attribute.getAttrType() != ZIL_PARAMTYPE_TENSOR) {
    throwError("getStaticTensor", "Attribute ", name, " is not a tensor!");
  }
  // A tensor attribute built from bare codes carries no tensor; callers rely on
  // a tensor.
  if (!attribute.getStaticTensor()) {
    throwError("getStaticTensor", "Attribute ", name, " holds no tensor!");
  }
  return attribute.getStaticTensor();
}

std::string IrAttributes::getStaticTensorName(const std::string& name) const {
  return getStaticTensor(name)->name();
}

std::vector<std::shared_ptr<IrStaticTensor>> IrAttributes::getStaticTensors() const {
  std::vector<std::shared_ptr<IrStaticTensor>> tensors;
  for (const auto& [name, attribute] : attributes) {
    // Tensor attributes without a tensor are skipped here, whereas getStaticTensor throws on them.
    if (attribute.getAttrType() == ZIL_PARAMTYPE_TENSOR && attribute.getStaticTensor()) {
      tensors.push_back(attribute.getStaticTensor());
    }
  }
  return tensors;
}

std::vector<std::string> IrAttributes::listNames() const {
  std::vector<std::string> names;
  names.reserve(attributes.size());
  for (const auto& entry : attributes) names.push_back(entry.first);
  return names;
}

bool IrAttributes::isCoreAttr(const std::string& name) const {
  // Each of these usage tests throws through getAttribute when the name is absent.
  return getAttribute(name).getAttrUsage() == IrAttrUsageType::IR_ATTR_USAGE_CORE;
}

bool IrAttributes::isSupplAttr(const std::string& name) const {
  return getAttribute(name).getAttrUsage() == IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;
}

bool IrAttributes::isLegacyAttr(const std::string& name) const {
  return getAttribute(name).getAttrUsage() == IrAttrUsageType::IR_ATTR_USAGE_LEGACY;
}

void IrAttributes::add(const std::string& name, const std::shared_ptr<IrStaticTensor>& tensor,
                       IrAttrUsageType usage) {
  // Checked here so that the error names the attribute; the IrAttribute constructor would
  // otherwise throw a message without the name.
  if (!tensor) {
    throwError<std::invalid_argument>("add", "Static tensor for attr ", name, " must not be empty");
  }
  addAttribute(name, IrAttribute(tensor, usage));
}

bool IrAttributes::addIfAbsent(const std::string& name,
                               const std::shared_ptr<IrStaticTensor>& tensor,
                               IrAttrUsageType usage) {
  // When the name is free this searches twice: once in has and again inside addAttribute.
  if (has(name)) return false;
  add(name, tensor, usage);
  return true;
}

void IrAttributes::addAttribute(const std::string& name, const IrAttribute& attribute) {
  // Copy first: the attribute may be the very entry that is replaced, or another one that the
  // insertion moves.
  IrAttribute copy(attribute);
  const auto at = lowerBound(name);
  if (at != attributes.end() && at->first == name) {
    at->second = std::move(copy);
  } else {
    // Inserting at the lower-bound index keeps the array sorted without a re-sort.
    attributes.insert(static_cast<std::size_t>(at - attributes.begin()),
                      Entry(name, std::move(copy)));
  }
  // The stamp changes on replacement too, even when the new attribute equals the old one.
  stamp = nextModificationStamp();
}

void IrAttributes::remove(const std::string& name) {
  const auto at = lowerBound(name);
  if (at == attributes.end() || at->first != name) {
    throwError<std::invalid_argument>("remove", "Unable to remove attr", name, ". Does not exist.");
  }
  attributes.erase(static_cast<std::size_t>(at - attributes.begin()));
  stamp = nextModificationStamp();
}

bool IrAttributes::operator==(const IrAttributes& other) const {
  // Both arrays are in name order.
  if (attributes.size() != other.attributes.size()) return false;
  // Equal sizes plus equal entries at each index mean equal maps, because both arrays are sorted
  // the same way and names within one map are unique.
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (attributes[i].first != other.attributes[i].first ||
        attributes[i].second != other.attributes[i].second) {
      return false;
    }
  }
  return true;
}

}  // namespace modeltools
