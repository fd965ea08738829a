// Converter op packages: shared libraries, built elsewhere, that infer the output shapes and data
// types of custom ops. A package exports `<custom type>ShapeInference` and optionally
// `<custom type>DataTypeInference`; each takes a writable op config (the op translated with
// placeholder outputs shaped like its first input) and returns 0 on success, having written each
// output record's rank and dimensions, or its data type.
//
// The handle of the library last opened is one process-wide variable: package calls must not
// overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zil/ZilTypes.hpp"
#include "zil/ZilOpConfigRecords.hpp"

namespace modeltools::ops {

class IrOp;

// The signature of a package's inference functions.
extern "C" {
typedef uint64_t (*OpPackageFunction)(Zil_OpConfig_t* opConfig);
}

// The dimensions a package may write into each output record: the record's `dimensions` points at
// a buffer of max(kMaxOpPackageRank, rank of the first input) entries, and a larger returned rank
// is refused.
inline constexpr uint32_t kMaxOpPackageRank = 16;

// The n output shapes the package at libraryPath infers for the op. The op's outputs are
// replaced by placeholders for the call and restored afterwards, whatever happens; the library is
// closed before the call returns or fails. Failures (std::runtime_error): an op without inputs;
// the errors of dynamicLibraryLoad; "inferOutputShapesFromConverterOpPackage: Shape Inference from
// the dynamically loaded library failed for the op : <custom type>" for a non-zero status; a
// returned rank above the buffer. Errors of the attribute map and of the translation pass through.
std::vector<std::vector<uint32_t>> inferOutputShapesFromConverterOpPackage(
    IrOp& op, const std::string& libraryPath, uint32_t n);

// The n output data types the package infers (its shape-inference function stands in when it has
// no data-type inference). Same rules; a non-zero status fails with
// "inferOutputDataTypesFromConverterOpPackage: Shape Inference from the dynamically loaded library
// failed for the op : <custom type>".
std::vector<Zil_DataType_t> inferOutputDataTypesFromConverterOpPackage(
    IrOp& op, const std::string& libraryPath, uint32_t n);

// Opens the library (closing one still open) and finds `customType` + "DataTypeInference" (when
// dataTypes; falling back to + "ShapeInference") or + "ShapeInference". Failures
// (std::runtime_error "dynamicLibraryLoad: " + detail): "Shape inference function name : <symbol>
// is not a valid cpp identifier for the op : <custom type>"; "Please provide the op package
// library" for an empty path; "Failed to load the library : <path> with the error : <loader
// text>"; "Symbol lookup failed for the function : <name looked up last>" (the library is closed
// again then).
void dynamicLibraryLoad(OpPackageFunction& function, const std::string& libraryPath,
                        const std::string& customType, bool dataTypes);

// Closes the library of the process-wide handle and forgets it; the loader's result (0 when no
// library is open).
int closeOpPackageLibrary();

// Not empty, an ASCII letter or "_" first, then ASCII letters, digits or "_".
bool isValidSymbolName(const std::string& text);

}  // namespace modeltools::ops
