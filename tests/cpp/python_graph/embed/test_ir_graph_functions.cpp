// Constant tensors whose data wait in an external file, read through the Python API; and the
// graph's custom input/output entries as set from Python and kept by the graph.
#include <gtest/gtest.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/ExternalDataInfo.hpp"
#include "ir/IrStaticTensor.hpp"

namespace py = pybind11;
using namespace modeltools;

namespace {

// A file in the temporary folder, removed at the end of the test.
class DataFile {
 public:
  // The process id in the name keeps files apart when several test processes share the temporary
  // folder; the constructor only builds the path and creates no file, which
  // ReadFailuresLeaveTheTensorUnloaded relies on for its missing file.
  explicit DataFile(const std::string& name)
      : path_((std::filesystem::temp_directory_path() /
               ("graph_embed_" + std::to_string(getpid()) + "_" + name))
                  .string()) {}
  // std::filesystem::remove returns false rather than throwing when the file is already gone, as
  // it is after ReadOnFirstUseAndKept deletes it during the test.
  ~DataFile() { std::filesystem::remove(path_); }

  // Writes `skip` bytes of filler, then the values.
  void write(const std::vector<float>& values, size_t skip = 0) const {
    // Truncating makes each call replace the whole file, so a later write starts again at byte 0.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    // The filler takes the first `skip` bytes, so a tensor reading the floats needs an offset of
    // `skip`; the floats follow in host byte order.
    const std::string filler(skip, '\x7f');
    out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size() * sizeof(float)));
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A constant tensor "w" whose data are the range [offset, offset + length) of the file.
std::shared_ptr<IrStaticTensor> externalTensor(const std::string& path, uint64_t offset,
                                               uint64_t length, const std::vector<uint32_t>& dims,
                                               Zil_DataType_t dataType, uint32_t dataSize) {
  // The file range length and the tensor's data size are passed separately: in the FLOAT_16 test
  // the file range is 28 bytes of float32 while the tensor holds 14 bytes.
  const ExternalDataInfo info{path, offset, length, {dims.begin(), dims.end()}, dataType};
  return std::make_shared<IrStaticTensor>("w", dims, dataSize, info, dataType, dataType, false,
                                          IrQuantizationInfo{}, AxisFormat::NOT_YET_DEFINED,
                                          AxisFormat::NOT_YET_DEFINED, false,
                                          std::vector<uint32_t>{}, nullptr);
}

// Runs Python statements with the module as m, NumPy as np and the scope's names; Python's own
// assert statements carry the checks (a failing one fails the test with its text).
void run(const char* code, py::dict& scope) {
  scope["m"] = py::module_::import("libPyGraphApi");
  scope["np"] = py::module_::import("numpy");
  // A Python error becomes a non-fatal failure, so the C++ checks after each run still execute.
  try {
    py::exec(code, scope);
  } catch (const py::error_already_set& error) {
    ADD_FAILURE() << error.what();
  }
}

TEST(ExternalData, ReadOnFirstUseAndKept) {
  DataFile file("f32.bin");
  file.write({0.5f, 1.5f, -2.0f, 3.0f, 4.0f, -5.25f}, 8);
  // Eight filler bytes come first, so offset 8 and length 24 (six floats of 4 bytes) select
  // exactly the written values.
  auto tensor = externalTensor(file.path(), 8, 24, {2, 3}, ZIL_DATATYPE_FLOAT_32, 24);
  py::dict scope;
  // Assigning the shared_ptr gives Python the tensor object itself, so isDataLoaded below sees
  // what the Python code did.
  scope["t"] = tensor;
  run("assert type(t) is m.IrStaticTensor and t.get_data_size() == 24\n"
      "t.hash_data()\n",
      scope);
  EXPECT_FALSE(tensor->isDataLoaded());  // neither the wrapper nor the hash reads the file
  // Writing into the returned array does not reach the tensor: the later get_data still yields 0.5
  // as the first value.
  run("data = t.get_data()\n"
      "assert data.dtype == np.float32 and data.tolist() == [[0.5, 1.5, -2.0], [3.0, 4.0, -5.25]]\n"
      "data[0, 0] = 9\n",
      scope);
  EXPECT_TRUE(tensor->isDataLoaded());
  // With the file deleted, the second get_data can only serve the data kept from the first read.
  std::filesystem::remove(file.path());
  run("assert t.get_data().tolist() == [[0.5, 1.5, -2.0], [3.0, 4.0, -5.25]]\n", scope);
}

TEST(ExternalData, HalfPrecisionTensorsConvertTheFilesFloats) {
  DataFile file("f16.bin");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Seven float32 values (28 bytes in the file) become seven 16-bit patterns (14 bytes of tensor
  // data), expected in the same order as the inputs; the float16 view checks the first two as
  // numbers.
  file.write({1.0f, -2.0f, 65520.0f, nan, -nan, 1e-8f, 65504.0f});
  auto tensor = externalTensor(file.path(), 0, 28, {7}, ZIL_DATATYPE_FLOAT_16, 14);
  py::dict scope;
  scope["t"] = tensor;
  run("data = t.get_data()\n"
      "assert data.dtype == np.uint16 and t.data_type_as_numpy_type() == 'H'\n"
      "assert data.tolist() == [0x3C00, 0xC000, 0x7C00, 0x7E00, 0xFE00, 0x0000, 0x7BFF], data\n"
      "assert data.view(np.float16)[:2].tolist() == [1.0, -2.0]\n",
      scope);
}

TEST(ExternalData, ReadFailuresLeaveTheTensorUnloaded) {
  DataFile file("late.bin");
  // The file does not exist yet; past_end asks for bytes 4 to 12 of what will be an 8-byte file.
  auto missing = externalTensor(file.path(), 0, 8, {2}, ZIL_DATATYPE_FLOAT_32, 8);
  auto pastEnd = externalTensor(file.path(), 4, 8, {2}, ZIL_DATATYPE_FLOAT_32, 8);
  py::dict scope;
  scope["missing"] = missing;
  scope["past_end"] = pastEnd;
  scope["path"] = file.path();
  // text returns the RuntimeError message, or None when get_data succeeds, and the assertion's
  // second part shows what came back.
  run("def text(tensor):\n"
      "    try:\n"
      "        tensor.get_data()\n"
      "    except RuntimeError as e:\n"
      "        return str(e)\n"
      "assert text(missing) == 'Failed to open the file: ' + path, text(missing)\n",
      scope);
  EXPECT_FALSE(missing->isDataLoaded());
  // Only now is the file written: two floats, 8 bytes, enough for missing but not for past_end.
  file.write({1.0f, 2.0f});
  // missing, refused before, now loads, so a failed read leaves nothing that blocks a later
  // attempt.
  run("assert text(past_end) == 'Failed to read the file.'\n"
      "assert missing.get_data().tolist() == [1.0, 2.0]\n",
      scope);
  EXPECT_FALSE(pastEnd->isDataLoaded());
  EXPECT_TRUE(missing->isDataLoaded());
}

TEST(ExternalData, GraphHandsOutTheTensorItHolds) {
  DataFile file("graph.bin");
  file.write({7.0f, 8.0f});
  auto graph = std::make_shared<IrGraph>("g");
  graph->addTensor(externalTensor(file.path(), 0, 8, {1, 2}, ZIL_DATATYPE_FLOAT_32, 8));
  py::dict scope;
  scope["g"] = graph;
  // Both getters reach the same C++ object, so pybind11 returns its one registered Python wrapper
  // and `is` holds.
  run("w = g.get_static_tensor('w')\n"
      "assert w is g.get_tensor('w') and w.get_data().tolist() == [[7.0, 8.0]]\n",
      scope);
  // The load made through Python shows on the graph's own tensor, so Python got that tensor and
  // not a copy.
  EXPECT_TRUE(graph->getStaticTensor("w")->isDataLoaded());
}

TEST(ExternalData, RecordFromPythonTakesTheDtypesDataType) {
  // (dtype expression, data type recorded); uint16 is never taken as bfloat16 here.
  const std::vector<std::pair<const char*, Zil_DataType_t>> cases = {
      {"np.dtype('float32')", ZIL_DATATYPE_FLOAT_32},
      {"np.dtype('uint16')", ZIL_DATATYPE_UINT_16},
      {"np.dtype('float16')", ZIL_DATATYPE_FLOAT_16},
      {"np.dtype('int64')", ZIL_DATATYPE_INT_64},
      {"np.dtype(bool)", ZIL_DATATYPE_BOOL_8}};
  // Each record is built in Python, cast back through its shared_ptr holder and compared whole, so
  // path, offset, length and dims must survive along with the data type.
  for (const auto& [dtype, dataType] : cases) {
    py::dict scope;
    run((std::string("info = m.ExternalDataInfo('/data/w.bin', 8, 24, [2, 3], ") + dtype + ")\n")
            .c_str(),
        scope);
    const auto info = scope["info"].cast<std::shared_ptr<ExternalDataInfo>>();
    EXPECT_EQ(*info, (ExternalDataInfo{"/data/w.bin", 8, 24, {2, 3}, dataType})) << dtype;
  }
}

TEST(CustomIO, EntriesAsTheGraphKeepsThem) {
  auto graph = std::make_shared<IrGraph>("g");
  py::dict scope;
  scope["g"] = graph;
  // Entry 0 has a quantization but no Datatype; entry 1 has a bytes name, an integer Scale and
  // Optional 1; entry 2 has only None values and an unknown key X.
  run("g.set_user_custom_io([\n"
      "    {'IOName': 'in', 'QuantParam': {'Type': 'ZIL_DEFINITION_DEFINED', 'Scale': 0.5,\n"
      "                                    'Offset': -128}},\n"
      "    {'IOName': b'out', 'Datatype': 'int8', 'Optional': 1,\n"
      "     'QuantParam': {'Type': 't', 'Scale': 2, 'Offset': 3}},\n"
      "    {'IOName': 'opt', 'Datatype': None, 'QuantParam': None, 'Optional': None, 'X': 5},\n"
      "])\n",
      scope);
  const std::vector<UserCustomIOEntry>& entries = graph->getUserCustomIOEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].ioName, "in");
  ASSERT_TRUE(entries[0].dataType && entries[0].quantParam);
  EXPECT_EQ(*entries[0].dataType, "uint8");  // a quantization without a data type
  EXPECT_EQ(entries[0].quantParam->type, "ZIL_DEFINITION_DEFINED");
  EXPECT_EQ(entries[0].quantParam->scale, 0.5);
  EXPECT_EQ(entries[0].quantParam->offset, -128);
  EXPECT_FALSE(entries[0].optional);

  // The bytes name b'out' arrives as the string out; integer Scale 2 is stored as 2.0 and Optional
  // 1 as true.
  EXPECT_EQ(entries[1].ioName, "out");
  ASSERT_TRUE(entries[1].dataType && entries[1].quantParam);
  EXPECT_EQ(*entries[1].dataType, "int8");
  EXPECT_EQ(entries[1].quantParam->scale, 2.0);
  EXPECT_EQ(entries[1].quantParam->offset, 3);
  EXPECT_TRUE(entries[1].optional);

  // None counts as absent for Datatype, QuantParam and Optional, and the unknown key X is ignored
  // without error.
  EXPECT_EQ(entries[2].ioName, "opt");
  EXPECT_FALSE(entries[2].dataType || entries[2].quantParam || entries[2].optional);

  // A refused list leaves the entries as they were; an empty one clears them.
  run("try:\n"
      "    g.set_user_custom_io([{'IOName': 'x'}, {'IOName': 'y', 'QuantParam': {'Type': 't'}}])\n"
      "    raise AssertionError('accepted')\n"
      "except RuntimeError as e:\n"
      "    assert str(e) == \"QuantParam must contain 'Type', 'Scale', and 'Offset' fields\"\n",
      scope);
  ASSERT_EQ(graph->getUserCustomIOEntries().size(), 3u);
  EXPECT_EQ(graph->getUserCustomIOEntries()[0].ioName, "in");
  run("g.set_user_custom_io([])\n", scope);
  EXPECT_TRUE(graph->getUserCustomIOEntries().empty());
}

}  // namespace
