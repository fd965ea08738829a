// The functions behind the Python members of IrGraph and TransformManager that are more than one
// call into the graph: constant tensors from arrays, the custom input/output list from Python
// dictionaries and transforms built from parameter dictionaries; and the guard that sends the
// graph's standard-output lines through Python's stdout.
#pragma once

#include <pybind11/numpy.h>

#include <array>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "graph/UserCustomIO.hpp"
#include "ir/IrEnums.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/TransformManager.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools::irgraph_wrapper_api {

// While it lives, lines the system writes to std::cout go to Python's sys.stdout, so they keep
// their place among the caller's own prints; they are flushed when it ends. Without a usable
// sys.stdout (None, or an object without write) the text goes to the process's standard output. A
// stdout that fails (closed, broken pipe) loses the text: the Python error is reported as
// unraisable, never thrown through the C++ code that is writing, and std::cout stays usable.
class StdoutToPython {
 public:
  StdoutToPython();
  ~StdoutToPython();
  StdoutToPython(const StdoutToPython&) = delete;
  StdoutToPython& operator=(const StdoutToPython&) = delete;

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer();
    ~Buffer() override;

    // out is sys.stdout; fallback takes the text when out turns out to have no write.
    void attach(pybind11::object out, std::streambuf* fallback);
    // Sends what is left and lets go of the stream.
    void detach();

   protected:
    int overflow(int c) override;
    int sync() override;

   private:
    // Writes the buffered text (all of it, or all but an incomplete UTF-8 tail) to Python.
    void send(bool all) noexcept;

    // Looked up on the first text sent, so that a call that writes nothing costs no lookups.
    void resolve();

    pybind11::object out_;
    std::streambuf* fallback_ = nullptr;
    bool resolved_ = false;
    pybind11::object write_;  // None when the stream has no write
    pybind11::object flush_;  // None when the stream has no flush
    std::array<char, 1024> data_;
  };

  // Each thread keeps one buffer for its outermost guard (making a stream buffer costs a locale);
  // a guard inside another one, on the same thread, makes its own.
  static Buffer& threadBuffer();
  static thread_local bool threadBufferInUse_;

  Buffer* active_ = nullptr;
  std::optional<Buffer> own_;
  std::streambuf* previous_ = nullptr;
};

// Call guard of every bound graph operation that may write to standard output.
using PythonStdout = pybind11::call_guard<StdoutToPython>;

// Adds a STATIC tensor holding the array's data, dims from the array's shape. dataType
// UNDEFINED: the type named by the array's dtype text (UNDEFINED when none has that name). With
// copyData false a C-contiguous, aligned, native-order array is lent: the tensor reads its
// buffer and keeps the array alive; any other array is copied. The intake's and the graph's
// errors pass through; a refused tensor leaves the graph unchanged.
void addStaticTensor(IrGraph& graph, const std::string& name, const pybind11::array& data,
                     Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool copyData,
                     bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                     AxisFormat srcAxisFormat);

// The custom input/output entries of a list of dictionaries ("IOName", "Datatype",
// "QuantParam" {"Type", "Scale", "Offset"}, "Optional"). std::runtime_error "CustomIO entry
// must be a dictionary", "CustomIO entry must contain 'IOName' field", "QuantParam must be a
// dictionary", "QuantParam must contain 'Type', 'Scale', and 'Offset' fields"; values of the
// wrong kind fail with the binding layer's cast error.
std::vector<UserCustomIOEntry> customIOEntries(const pybind11::list& entries);
// Replaces the graph's entries; on any failure the previous ones stay.
void setUserCustomIO(IrGraph& graph, const pybind11::list& entries);

// Builds the transform with createTransform and appends it; false (nothing appended) when none
// could be built.
bool trackTransform(TransformManager& manager, TransformType kind, const pybind11::dict& params);

}  // namespace modeltools::irgraph_wrapper_api
