/*
 * Exposes the quantization-encoding records and the sparse-parameter records to Python as classes
 * whose fields Python reads and writes directly. The encoding records come first, then
 * IrQuantizationInfo, which holds one field of each encoding type, then the sparse records.
 * IrQuantizationInfo's zilDefinition is the only field that goes through a getter and setter pair
 * of its own, and that setter refuses integers outside the kind's three values.
 */
#include "python/ir/PyQuantRecords.hpp"

#include <pybind11/stl.h>

#include <stdexcept>

#include "ir/IrAttribute.hpp"
#include "ir/IrQuantizationEncodings.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrSparseParams.hpp"
#include "ir/IrTensor.hpp"
#include "python/shared/SelfProperty.hpp"

namespace py = pybind11;

namespace modeltools::irgraph_wrapper_api {

namespace {

// The definition kind has no Python enumeration: Python reads it as its integer value and may
// set one of the kind's three values.
int64_t getDefinition(const IrQuantizationInfo& info) {
  // Python sees the plain integer of the enumerator, so comparing it against 0, 1 or 2147483647 is
  // how Python code tells the kinds apart.
  return static_cast<int64_t>(info.zilDefinition);
}

// Accepts only the three enumerators, and the field changes only on success. Any other integer,
// for example 5, leaves the field as it was.
void setDefinition(IrQuantizationInfo& info, int64_t value) {
  switch (value) {
    case ZIL_DEFINITION_IMPL_GENERATED:
    case ZIL_DEFINITION_DEFINED:
    case ZIL_DEFINITION_UNDEFINED:
      info.zilDefinition = static_cast<Zil_Definition_t>(value);
      return;
    default:
      // Through the binding layer's translation of std::invalid_argument, Python gets ValueError.
      // Its message has the form "zilDefinition: Invalid definition kind 5; expected 0, 1 or
      // 2147483647".
      throwError<std::invalid_argument>("zilDefinition", "Invalid definition kind ", value,
                                        "; expected 0, 1 or 2147483647");
  }
}

}  // namespace

// Records are values owned by their Python object (the default unique holder). A class-typed
// field reads as a reference into its owner that keeps the owner alive (reference_internal, the
// binding layer's policy for def_readwrite), so `info.encInfo.bw = 8` changes `info`; list
// fields are copied both ways.
void defineQuantRecords(py::module_& module) {
  using Enc = IrQuantizationEncodingInfo;
  // Has three constructors: default, (bw, min, max), and the full seven-value form with keyword
  // names. Python picks one by the number of arguments.
  py::class_<Enc>(module, "IrQuantizationEncodingInfo")
      .def(py::init<>())
      .def(py::init<uint32_t, float, float>(), py::arg("bw"), py::arg("min"), py::arg("max"))
      .def(py::init<uint32_t, float, float, float, double, bool, bool>(), py::arg("bw"),
           py::arg("min"), py::arg("max"), py::arg("scale"), py::arg("offset"),
           py::arg("is_symmetric"), py::arg("is_fixed_point"))
      .def_readwrite("bw", &Enc::bw)
      .def_readwrite("min", &Enc::min)
      .def_readwrite("max", &Enc::max)
      .def_readwrite("scale", &Enc::scale)
      .def_readwrite("offset", &Enc::offset)
      .def_readwrite("is_symmetric", &Enc::is_symmetric)
      .def_readwrite("is_fixed_point", &Enc::is_fixed_point)
      .def_readwrite("mapping", &Enc::mapping);

  using Axis = IrAxisQuantizationEncodingInfo;
  // An axis number and its list of per-channel encodings. Appending to the list Python reads does
  // not change the record; a whole list must be assigned back.
  py::class_<Axis>(module, "IrAxisQuantizationEncodingInfo")
      .def(py::init<>())
      .def_readwrite("axis", &Axis::axis)
      .def_readwrite("encInfos", &Axis::encInfos);

  using Block = IrBQEncodingInfo;
  // Block encodings: the fields that place the blocks, plus one encoding per block in encInfos.
  py::class_<Block>(module, "IrBQEncodingInfo")
      .def(py::init<>())
      .def_readwrite("axis", &Block::axis)
      .def_readwrite("blockAxis", &Block::blockAxis)
      .def_readwrite("blockSize", &Block::blockSize)
      .def_readwrite("encInfos", &Block::encInfos);

  // blockAxis has no Python field.
  using Lpbq = IrLPBQEncodingInfo;
  // Whatever blockAxis holds in C++ is kept through copies of the record, but Python can neither
  // read nor set it.
  py::class_<Lpbq>(module, "IrLPBQEncodingInfo")
      .def(py::init<>())
      .def_readwrite("axis", &Lpbq::axis)
      .def_readwrite("encInfos", &Lpbq::encInfos)
      .def_readwrite("numBlocksPerAxis", &Lpbq::numBlocksPerAxis)
      .def_readwrite("blockSize", &Lpbq::blockSize)
      .def_readwrite("blockScaleBitwidth", &Lpbq::blockScaleBitwidth)
      .def_readwrite("blocksScale8", &Lpbq::blocksScale8)
      .def_readwrite("blocksScale16", &Lpbq::blocksScale16);

  using Vector = IrVectorEncodingInfo;
  py::class_<Vector>(module, "IrVectorEncodingInfo")
      .def(py::init<>())
      .def_readwrite("axis", &Vector::axis)
      .def_readwrite("encInfos", &Vector::encInfos)
      .def_readwrite("rowsPerBlock", &Vector::rowsPerBlock)
      .def_readwrite("columnsPerBlock", &Vector::columnsPerBlock)
      .def_readwrite("rowAxis", &Vector::rowAxis)
      .def_readwrite("columnAxis", &Vector::columnAxis)
      .def_readwrite("vectorDimension", &Vector::vectorDimension)
      .def_readwrite("vectorStride", &Vector::vectorStride)
      .def_readwrite("indexBitwidth", &Vector::indexBitwidth);

  // Registered before IrQuantizationInfo and IrTensor, so its signatures name those natively.
  using ArrayOf = IrArrayOfEncodingInfo;
  // Its fields are themselves bound records: a quantization record, the vector elements and an
  // index tensor.
  py::class_<ArrayOf>(module, "IrArrayOfEncodingInfo")
      .def(py::init<>())
      .def_readwrite("quantizationEncoding", &ArrayOf::quantizationEncoding)
      .def_readwrite("vectorElements", &ArrayOf::vectorElements)
      .def_readwrite("indexTensor", &ArrayOf::indexTensor);

  using Mx = IrMicroscalingEncodingInfo;
  // The block scales are exposed as two separate list fields, an 8-bit one and a float one, beside
  // scaleDataType.
  py::class_<Mx>(module, "IrMicroscalingEncodingInfo")
      .def(py::init<>())
      .def_readwrite("valueEncoding", &Mx::valueEncoding)
      .def_readwrite("blockRank", &Mx::blockRank)
      .def_readwrite("blockDimensions", &Mx::blockDimensions)
      .def_readwrite("blockCount", &Mx::blockCount)
      .def_readwrite("scaleDataType", &Mx::scaleDataType)
      .def_readwrite("blockScales8", &Mx::blockScales8)
      .def_readwrite("blockScalesFloat", &Mx::blockScalesFloat);

  using Info = IrQuantizationInfo;
  // The class object is named because the chain of defs breaks at defSelfProperty, which takes the
  // class itself; the field list resumes on it afterwards.
  py::class_<Info> info(module, "IrQuantizationInfo");
  // Besides the default constructor, a record can be built from one IrQuantizationEncodingInfo.
  info.def(py::init<>())
      .def(py::init<const Enc&>())
      .def_readwrite("type", &Info::type)
      .def_readwrite("overridden", &Info::overridden);
  // Registers zilDefinition as a property with getDefinition and setDefinition in place of
  // def_readwrite. Python thus reads an int, and an invalid value is refused instead of stored.
  defSelfProperty(info, "zilDefinition", &getDefinition, &setDefinition);
  info.def_readwrite("encInfo", &Info::encInfo)
      .def_readwrite("axisEncInfo", &Info::axisEncInfo)
      .def_readwrite("bqEncInfo", &Info::bqEncInfo)
      .def_readwrite("lpbqEncInfo", &Info::lpbqEncInfo)
      .def_readwrite("vectorEncInfo", &Info::vectorEncInfo)
      .def_readwrite("arrayOfEncInfo", &Info::arrayOfEncInfo)
      .def_readwrite("microScalingEncInfo", &Info::microScalingEncInfo);

  using Coo = IrSparseHybridCooInfo;
  // The two-value constructor has no keyword names, so Python must pass both values by position.
  py::class_<Coo>(module, "IrSparseHybridCooInfo")
      .def(py::init<>())
      .def(py::init<uint32_t, uint32_t>())
      .def_readwrite("numSpecifiedElements", &Coo::numSpecifiedElements)
      .def_readwrite("numSparseDimensions", &Coo::numSparseDimensions);

  using Sparse = IrSparseParamsInfo;
  // Can be built empty or from a hybrid COO record; cooInfo reads as a reference into its owner,
  // like the class-typed fields above.
  py::class_<Sparse>(module, "IrSparseParamsInfo")
      .def(py::init<>())
      .def(py::init<const Coo&>())
      .def_readwrite("layout", &Sparse::layout)
      .def_readwrite("cooInfo", &Sparse::cooInfo);
}

}  // namespace modeltools::irgraph_wrapper_api
