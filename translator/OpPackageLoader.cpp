/*
 * Runs a converter op package's inference function on a custom op and reads back the output shapes
 * or data types it writes. Both public entry points go through callOpPackage: it swaps the op's
 * outputs for placeholders, translates the op into a throwaway op config, and points each output
 * record at scratch buffers. It then opens the package through dynamicLibraryLoad and calls the
 * function found there. The library handle lives in one function-local static shared by
 * dynamicLibraryLoad and closeOpPackageLibrary, so each load first closes whatever library that
 * handle still holds.
 */
#include "translator/OpPackageLoader.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "ir/IrAttributes.hpp"
#include "ir/IrTensor.hpp"
#include "ops/IrOp.hpp"
#include "platform/os/DynamicLibrary.hpp"
#include "translator/IrZilTranslator.hpp"

namespace modeltools::ops {

namespace {

// The library most recently opened by dynamicLibraryLoad.
void*& opPackageLibrary() {
  // A function-local static is initialised once, on first use; returning it by reference lets
  // callers both read and replace the handle.
  static void* handle = nullptr;
  return handle;
}

// Closes the package library when it leaves scope.
struct LibraryCloser {
  LibraryCloser() = default;
  LibraryCloser(const LibraryCloser&) = delete;
  LibraryCloser& operator=(const LibraryCloser&) = delete;
  // The loader's result is dropped here; a caller that needs it calls closeOpPackageLibrary
  // directly.
  ~LibraryCloser() { closeOpPackageLibrary(); }
};

// Puts the op's outputs back when it leaves scope.
class OutputsRestorer {
 public:
  // The output list is copied here, before any placeholder is linked, so the destructor relinks
  // the op's original outputs.
  explicit OutputsRestorer(IrOp& op) : op(op), saved(op.getOutputs()) {}
  OutputsRestorer(const OutputsRestorer&) = delete;
  OutputsRestorer& operator=(const OutputsRestorer&) = delete;
  ~OutputsRestorer() {
    try {
      op.setOutputTensors(saved);
    } catch (...) {
      // The saved tensors were linked before and are held here, so relinking cannot fail.
    }
  }

 private:
  IrOp& op;
  IrOp::TensorList saved;
};

// One package call: the op translated with n placeholder outputs shaped like its first input,
// each output record writing into a scratch buffer of `capacity` dimensions.
template <typename ReadResults>
void callOpPackage(const char* method, IrOp& op, const std::string& libraryPath, uint32_t n,
                   bool dataTypes, ReadResults&& readResults) {
  // A copy of the input list keeps the first input alive through `first` while the op's links are
  // changed during the call.
  const IrOp::TensorList inputs = op.getInputs();
  if (inputs.empty()) {
    throwError(method, "Op ", op.getName(),
               " has no inputs to shape the outputs handed to the op package");
  }
  const std::shared_ptr<IrTensor>& first = inputs.front();
  // Declared before the outputs are replaced, so every exit after this point puts the original
  // outputs back, whether the translation throws or the package call fails.
  const OutputsRestorer restorer(op);

  IrOp::TensorList placeholders;
  placeholders.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Each placeholder copies the first input's shape, data type and axis formats; for example, n
    // = 3 gives output_dummy_0 to output_dummy_2, all of the input's rank.
    placeholders.push_back(std::make_shared<IrTensor>(
        "output_dummy_" + std::to_string(i), first->shape(), first->dataType(), first->axisFormat(),
        first->srcAxisFormat(), first->getTensorType(), std::vector<uint32_t>{}));
  }
  op.setOutputTensors(placeholders);

  // This translator is local, so the config and every record it points at are freed when the
  // function returns; readResults must copy out what it needs before then.
  IrZilTranslator translator;
  Zil_OpConfig_t* config = translator.getZilOp(op, false, "");
  const std::string customType = op.getAttrsOrEmpty().getAttr<std::string>("custom_type");

  // Example: a first input of rank 4 gives 16 slots per output; a first input of rank 20 gives 20.
  const uint32_t capacity = std::max(kMaxOpPackageRank, first->shape().rank());
  std::vector<std::vector<uint32_t>> dims(n, std::vector<uint32_t>(capacity, 0));
  std::vector<std::vector<uint8_t>> dynamicFlags(n, std::vector<uint8_t>(capacity, 0));
  // The records' dimensions are redirected to these writable buffers, seeded with the input's
  // dimensions, so the package writes into memory owned here rather than into the translator's
  // copies. The dynamic flags are copied the same way when the record has them.
  for (uint32_t i = 0; i < n; ++i) {
    Zil_Tensor_t& output = config->outputs[i];
    std::copy_n(first->dims().begin(), output.rank, dims[i].begin());
    output.dimensions = dims[i].data();
    if (output.isDynamicDimensions != nullptr) {
      std::copy_n(output.isDynamicDimensions, output.rank, dynamicFlags[i].begin());
      output.isDynamicDimensions = dynamicFlags[i].data();
    }
  }

  // The library is loaded only after translation has succeeded, so a translation failure never
  // opens it.
  OpPackageFunction function = nullptr;
  dynamicLibraryLoad(function, libraryPath, customType, dataTypes);
  // Declared only once the load has succeeded, so from here on every exit closes the library.
  // Being declared last, it is destroyed first, before the translator and the output restorer.
  const LibraryCloser closer;
  if (function(config) != 0) {
    throwError(method, "Shape Inference from the dynamically loaded library failed for the op : ",
               customType);
  }
  // The results are read inside this scope while the library is still open, so dimensions that a
  // package points at its own storage can still be read.
  for (uint32_t i = 0; i < n; ++i) {
    const Zil_Tensor_t& output = config->outputs[i];
    // A package that points `dimensions` at storage of its own answers for its size.
    if (output.dimensions == dims[i].data() && output.rank > capacity) {
      throwError(method, "The op package returned rank ", output.rank, " for output ", i,
                 " of the op : ", customType, ", more than the ", capacity,
                 " dimensions it can write");
    }
    // A null dimensions pointer is accepted only together with rank 0, which yields an empty
    // shape.
    if (output.dimensions == nullptr && output.rank != 0) {
      throwError(method, "The op package returned rank ", output.rank, " for output ", i,
                 " of the op : ", customType, " without dimensions");
    }
    readResults(i, output);
  }
}

}  // namespace

std::vector<std::vector<uint32_t>> inferOutputShapesFromConverterOpPackage(
    IrOp& op, const std::string& libraryPath, uint32_t n) {
  std::vector<std::vector<uint32_t>> shapes(n);
  callOpPackage("inferOutputShapesFromConverterOpPackage", op, libraryPath, n, false,
                [&](uint32_t i, const Zil_Tensor_t& output) {
                  // A rank of 0 leaves the shape empty; any other rank is copied out here, before
                  // the translator and the scratch buffers are freed.
                  if (output.rank != 0) {
                    shapes[i].assign(output.dimensions, output.dimensions + output.rank);
                  }
                });
  return shapes;
}

std::vector<Zil_DataType_t> inferOutputDataTypesFromConverterOpPackage(
    IrOp& op, const std::string& libraryPath, uint32_t n) {
  // Every entry is overwritten from the records. An output whose type the package leaves untouched
  // keeps the type of its placeholder, which is that of the first input.
  std::vector<Zil_DataType_t> dataTypes(n, ZIL_DATATYPE_UNDEFINED);
  callOpPackage("inferOutputDataTypesFromConverterOpPackage", op, libraryPath, n, true,
                [&](uint32_t i, const Zil_Tensor_t& output) { dataTypes[i] = output.dataType; });
  return dataTypes;
}

void dynamicLibraryLoad(OpPackageFunction& function, const std::string& libraryPath,
                        const std::string& customType, bool dataTypes) {
  // Cleared first, so a caller never keeps an old function pointer when this call throws.
  function = nullptr;
  const std::string shapeSymbol = customType + "ShapeInference";
  const std::string symbol = dataTypes ? customType + "DataTypeInference" : shapeSymbol;
  // Checked before any library is opened or closed. Example: custom type "My_Op1" passes, while
  // "My-Op" fails.
  if (!isValidSymbolName(symbol)) {
    throwError("dynamicLibraryLoad", "Shape inference function name : ", symbol,
               " is not a valid cpp identifier for the op : ", customType);
  }
  // An empty path would open the host process itself.
  if (libraryPath.empty())
    throwError("dynamicLibraryLoad", "Please provide the op package library");

  // Only one handle is kept, so any library still open is closed before the new one takes its
  // place.
  closeOpPackageLibrary();
  void* handle = zil::os::loadLibrary(libraryPath.c_str(), zil::os::kLibraryBindNow);
  // The handle is stored even when it is null, so it never refers to the library that was just
  // closed.
  opPackageLibrary() = handle;
  if (handle == nullptr) {
    const char* error = zil::os::getLibraryError();
    throwError("dynamicLibraryLoad", "Failed to load the library : ", libraryPath,
               " with the error : ", error != nullptr ? error : "");
  }
  // lookedUp follows the name tried last, so when the fallback also fails the error names the
  // ShapeInference symbol.
  const std::string* lookedUp = &symbol;
  void* address = zil::os::getLibrarySymbol(handle, symbol.c_str());
  if (address == nullptr && dataTypes) {
    lookedUp = &shapeSymbol;
    address = zil::os::getLibrarySymbol(handle, shapeSymbol.c_str());
  }
  if (address == nullptr) {
    // Closed here because the caller arranges closing only after a successful load.
    closeOpPackageLibrary();
    throwError("dynamicLibraryLoad", "Symbol lookup failed for the function : ", *lookedUp);
  }
  function = reinterpret_cast<OpPackageFunction>(address);
}

int closeOpPackageLibrary() {
  void*& handle = opPackageLibrary();
  // The handle is forgotten whatever the loader reports, so a second call does not close the same
  // library again.
  const int result = zil::os::unloadLibrary(handle);
  handle = nullptr;
  return result;
}

bool isValidSymbolName(const std::string& text) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Only ASCII letters, digits and underscores are accepted, and any other byte fails. Example:
  // "_a1" is valid, while "" and "9a" are not.
  if (text.empty() || !(isLetter(text.front()) || text.front() == '_')) return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [&](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace modeltools::ops
