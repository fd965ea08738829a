// The registration pattern of the Python op classes, written once. An op class is one row:
//
//   opClassRow<IrClass, Bases<...>, Inits<...>, methods, properties>(pythonName, docstring)
//
// where Bases names every registered ancestor, nearest first and IrOp last; Inits the
// constructors (StandardInit for (name, IrAttributes), InitFrom<Args...> for any other
// signature); methods a tuple of method(name, function) rows (static helpers become ordinary
// members, so Python names their first parameter self); properties a tuple of
// prop<GetterKind, SetterKind>(spec) rows (python/ops/OpProperties.hpp). Each row's define function
// creates the class with a std::shared_ptr holder, then its constructors, methods and
// properties, in that order. Templates are instantiated per class and per property kind in
// use only.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "ir/IrAttributes.hpp"
#include "python/ops/OpProperties.hpp"

namespace modeltools::irgraph_wrapper_api {

// ---- Row pieces ----

template <class Get, class Set = ReadOnly>
struct PropertyRow {
  PropertySpec spec;
};

// A property whose key is its name, setter usage IR_ATTR_USAGE_CORE.
template <class Get, class Set = ReadOnly>
constexpr PropertyRow<Get, Set> prop(const char* name) {
  return {PropertySpec{name}};
}
// A property with a full spec (legacy usage, a tensor name, a default when absent, ...).
template <class Get, class Set = ReadOnly>
constexpr PropertyRow<Get, Set> prop(const PropertySpec& spec) {
  return {spec};
}

template <class Function>
struct MethodRow {
  const char* name;
  Function function;
};

template <class Function>
constexpr MethodRow<Function> method(const char* name, Function function) {
  return {name, function};
}

// No methods, or no properties.
inline constexpr std::tuple<> kNoRows{};

template <class... Classes>
struct Bases {};

// (name, IrAttributes): the op keeps the caller's map; None is refused with TypeError.
struct StandardInit {};
// Any other constructor of the IR class, as py::init<Args...>.
template <class... Args>
struct InitFrom {};
template <class... Kinds>
struct Inits {};
// Abstract family bases: no constructor at all.
using NoInit = Inits<>;

// One op class: its Python name, docstring and the function that registers it.
struct OpClassRow {
  const char* pythonName;
  const char* docstring;
  void (*define)(pybind11::module_& module, const OpClassRow& row);
};

// ---- Registration ----

namespace op_class_detail {

// The binding library is told of the nearest base only: the C++ hierarchy is a single chain,
// and naming several bases there would mark the whole op hierarchy as multiple inheritance,
// which sends every conversion of an op to IrOp down its slow path. The Python bases the class
// shows are set afterwards (setPythonBases).
template <class T, class BaseList>
struct PyClassOf;
template <class T, class Nearest, class... Others>
struct PyClassOf<T, Bases<Nearest, Others...>> {
  using type = pybind11::class_<T, Nearest, std::shared_ptr<T>>;
};

// Bases lists a class's registered ancestors, nearest first: one chain in which every class
// derives from the next alone, so each ancestor sub-object sits at the object's own address.
template <class T, class... BaseClasses>
constexpr bool isSingleChain() {
  if constexpr (sizeof...(BaseClasses) == 0) {
    return true;
  } else {
    return []<class Next, class... Rest>(std::type_identity<Next>, std::type_identity<Rest>...) {
      return std::is_base_of_v<Next, T> && isSingleChain<Next, Rest...>();
    }(std::type_identity<BaseClasses>{}...);
  }
}

template <class T, class... BaseClasses>
void setPythonBases(pybind11::handle cls, Bases<BaseClasses...>) {
  static_assert(isSingleChain<T, BaseClasses...>(), "Bases must be one chain of ancestors");
  if constexpr (sizeof...(BaseClasses) > 1) {
    cls.attr("__bases__") = pybind11::make_tuple(pybind11::type::of<BaseClasses>()...);
  }
}

template <class T, class Cls>
void addInit(Cls& cls, StandardInit, const char* pythonName) {
  cls.def(pybind11::init(
      [pythonName](const std::string& name, const std::shared_ptr<IrAttributes>& attrs) {
        if (!attrs) {
          throw pybind11::type_error(std::string(pythonName) + ": The attributes of op " + name +
                                     " must be an IrAttributes object, not None");
        }
        return std::make_shared<T>(name, attrs);
      }));
}

template <class T, class Cls, class... Args>
void addInit(Cls& cls, InitFrom<Args...>, const char*) {
  cls.def(pybind11::init<Args...>());
}

template <class T, class Cls, class... Kinds>
void addInits(Cls& cls, Inits<Kinds...>, [[maybe_unused]] const char* pythonName) {
  (addInit<T>(cls, Kinds{}, pythonName), ...);
}

template <class Receiver, class Cls, class Get, class Set>
void addProperty(Cls& cls, const PropertyRow<Get, Set>& row, const char* owner) {
  const Accessor accessor{&row.spec, owner};
  pybind11::cpp_function getter([accessor](const Receiver& op) ->
                                typename Get::Result { return Get::read(op, accessor); },
                                pybind11::is_method(cls));
  if constexpr (std::is_same_v<Set, ReadOnly>) {
    cls.def_property_readonly(row.spec.name, getter);
  } else {
    pybind11::cpp_function setter(
        [accessor](Receiver& op, typename Set::Value value) { Set::write(op, value, accessor); },
        pybind11::is_method(cls));
    cls.def_property(row.spec.name, getter, setter);
  }
}

template <class T, class BaseList, class InitList, const auto& Methods, const auto& Properties,
          class Receiver>
void defineRow(pybind11::module_& module, const OpClassRow& row) {
  typename PyClassOf<T, BaseList>::type cls(module, row.pythonName, row.docstring);
  setPythonBases<T>(cls, BaseList{});
  addInits<T>(cls, InitList{}, row.pythonName);
  std::apply([&](const auto&... methods) { (cls.def(methods.name, methods.function), ...); },
             Methods);
  std::apply(
      [&](const auto&... properties) {
        (addProperty<Receiver>(cls, properties, row.pythonName), ...);
      },
      Properties);
}

}  // namespace op_class_detail

// A row of the op class table. Receiver is the class the property accessors take as self (the
// class itself unless a family shares its base's accessors).
template <class T, class BaseList, class InitList, const auto& Methods = kNoRows,
          const auto& Properties = kNoRows, class Receiver = T>
constexpr OpClassRow opClassRow(const char* pythonName, const char* docstring) {
  return {pythonName, docstring,
          &op_class_detail::defineRow<T, BaseList, InitList, Methods, Properties, Receiver>};
}

// The rows of every family of op classes. Each family file registers its table at load time
// with one namespace-scope object,
//
//   const OpClassFamily family(kRows);
//
// and python/ops/PyOpClasses.cpp puts the rows in the module's order, so no central list names the
// families.
class OpClassFamily {
 public:
  explicit OpClassFamily(std::span<const OpClassRow> rows);
};

// Every registered family, in load order.
const std::vector<std::span<const OpClassRow>>& opClassFamilies();

}  // namespace modeltools::irgraph_wrapper_api
