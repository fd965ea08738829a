/*
 * Tests PyIrUtils' float32-to-16-bit buffer conversions and its name sanitizing, building each
 * input as the binding layer would before the call. Every conversion must return a one-dimensional
 * uint16 array; holds checks its dtype as well as its values.
 */
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/numpy.h>

#include <stdexcept>
#include <string>

#include "ops_framework/OpsTestSupport.hpp"
#include "python/ir/PyIrUtils.hpp"

namespace py = pybind11;
using modeltools::irgraph_wrapper_api::PyIrUtils;
using ops_test::errorText;

namespace {

// The argument as the binding layer converts it: any array or sequence, cast to float32.
PyIrUtils::Fp32Buffer buffer(const std::string& expression) {
  py::dict scope;
  scope["np"] = py::module_::import("numpy");
  return PyIrUtils::Fp32Buffer::ensure(py::eval(expression, scope));
}

bool holds(const py::array_t<uint16_t>& result, const char* expected) {
  return result.dtype().is(py::dtype::of<uint16_t>()) &&
         result.attr("tolist")().equal(py::eval(expected));
}

TEST(PyIrUtils, HalfPrecisionBuffers) {
  const PyIrUtils utils;
  // 6e-8 and 1e-8 fall on different sides of the smallest nonzero pattern, and -0.0 keeps a
  // pattern distinct from +0.
  EXPECT_TRUE(holds(
      utils.bufferFp32ToFp16(buffer("np.array([1.0, -2.0, 65504.0, 65520.0, 6e-8, 1e-8, -0.0])")),
      "[0x3C00, 0xC000, 0x7BFF, 0x7C00, 0x0001, 0x0000, 0x8000]"));
  // 2049 and 2051 each lie halfway between two neighbouring half values, so these two check how
  // ties round.
  EXPECT_TRUE(
      holds(utils.bufferFp32ToFp16(buffer("[np.nan, -np.nan, np.inf, -np.inf, 2049, 2051]")),
            "[0x7E00, 0xFE00, 0x7C00, 0xFC00, 0x6800, 0x6802]"));
  // A strided view is read in its logical order.
  EXPECT_TRUE(holds(utils.bufferFp32ToFp16(buffer("np.array([1, 9, -2, 9], np.float32)[::2]")),
                    "[0x3C00, 0xC000]"));
  EXPECT_TRUE(holds(utils.bufferFp32ToFp16(buffer("np.zeros(0, np.float32)")), "[]"));
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { utils.bufferFp32ToFp16(buffer("np.zeros((2, 2), np.float32)")); }),
            "bufferFp32ToFp16: Number of dimensions must be one");
  // A 0-d value is refused with the same text as a 2-D one.
  EXPECT_EQ(errorText<std::runtime_error>([&] { utils.bufferFp32ToFp16(buffer("np.float32(1)")); }),
            "bufferFp32ToFp16: Number of dimensions must be one");
}

TEST(PyIrUtils, BfloatBuffersAndNames) {
  const PyIrUtils utils;
  // The second input's low half 0xC000 is dropped, not rounded up: each result is the top 16 bits
  // of its float.
  EXPECT_TRUE(holds(
      utils.bufferFp32ToBf16(
          buffer("np.array([0x3F800000, 0x3F80C000, 0xC0200000], np.uint32).view(np.float32)")),
      "[0x3F80, 0x3F80, 0xC020]"));
  EXPECT_EQ(errorText<std::runtime_error>(
                [&] { utils.bufferFp32ToBf16(buffer("np.zeros((1, 3), np.float32)")); }),
            "bufferFp32ToBf16: Number of dimensions must be one");
  // '-' and '/' become underscores, a leading digit gets an underscore prefix, and an empty name
  // becomes a single underscore.
  EXPECT_EQ(utils.pySanitizeName("conv-1/weight"), "conv_1_weight");
  EXPECT_EQ(utils.pySanitizeName("1x"), "_1x");
  EXPECT_EQ(utils.pySanitizeName(""), "_");
}

}  // namespace
