// Text forms of the quantization records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "quant_test_util.hpp"

using namespace modeltools;
using quant_test::enc;

namespace {

// Streams any value through its operator<< and returns the text, so each expectation compares the
// whole output, newlines included.
template <typename T>
std::string text(const T& value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

// Text of enc(8, -128): enc fixes min -1, max 1 and scale 0.5, and defaults to the standard
// symmetric mapping. The trailing newline lets cases join record texts with no separator of their
// own.
const std::string kEnc8 =
    "bw: 8 min: -1 max: 1 scale: 0.5 offset: -128 mapping: "
    "ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC\n";
// Text of enc4(): the same fixed fields, but offset 0 and the asymmetric plus-one mapping.
const std::string kEnc4 =
    "bw: 4 min: -1 max: 1 scale: 0.5 offset: 0 mapping: "
    "ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE\n";

IrQuantizationEncodingInfo enc4() {
  return enc(4, 0, ZIL_QUANTIZATION_ENCODING_MAPPING_ASYMMETRIC_PLUS_ONE);
}

struct PrintCase {
  std::string name;
  IrQuantizationInfo info;
  std::string expected;
};

// Some blocks reuse one local record for two cases, editing it between the two push_back calls, so
// the second case holds the edited fields.
std::vector<PrintCase> printCases() {
  std::vector<PrintCase> cases;
  // A default info prints its type number and then the unknown line. Kind 7 below prints the same
  // way.
  cases.push_back({"default", IrQuantizationInfo{},
                   "  Quantization type: 2147483647\nunknown quantization encoding\n"});
  {
    IrQuantizationInfo q;
    q.type = static_cast<Zil_QuantizationEncoding_t>(7);
    cases.push_back({"kind 7", q, "  Quantization type: 7\nunknown quantization encoding\n"});
  }
  // A scalar scale-offset info prints kind 0, then a "Params:" header, then the encoding line
  // indented by two spaces.
  cases.push_back({"scale offset", IrQuantizationInfo(enc(8, -128)),
                   "  Quantization type: 0\n  Params: \n  " + kEnc8});
  {
    // The arguments are bw, min, max, scale and offset, in the order kEnc8 prints them. The
    // expectation pins default stream float formatting with six significant digits: 1/3 prints as
    // 0.333333, 1e-7 as 1e-07 and 1234567 as 1.23457e+06.
    IrQuantizationEncodingInfo e(8, 0.1f, 1.0f / 3.0f, 1e-7f, 1234567.0, true, false);
    cases.push_back({"default float format", IrQuantizationInfo(e),
                     "  Quantization type: 0\n  Params: \n  bw: 8 min: 0.1 max: 0.333333 scale: "
                     "1e-07 offset: 1.23457e+06 mapping: "
                     "ZIL_QUANTIZATION_ENCODING_MAPPING_STANDARD_SYMMETRIC\n"});
  }
  {
    // The axis value 3 never appears in the text. Each element prints as "[i]: " under the header,
    // and the kind printed is 8 here but 1 for the empty record below.
    IrAxisQuantizationEncodingInfo a;
    a.axis = 3;
    a.encInfos = {enc4(), enc(8, -128)};
    cases.push_back({"per axis", IrQuantizationInfo(a),
                     "  Quantization type: 8\n  Params: \n    [0]: " + kEnc4 + "  [1]: " + kEnc8});
    cases.push_back({"per axis empty", IrQuantizationInfo(IrAxisQuantizationEncodingInfo{}),
                     "  Quantization type: 1\n  Params: \n  "});
  }
  {
    // The block record writes "encInfos:" straight after the block size, with no space or newline,
    // then lists each element as "  [i]: ".
    IrBQEncodingInfo b;
    b.axis = -1;
    b.blockAxis = 1;
    b.blockSize = 32;
    b.encInfos = {enc(8, -128), enc4()};
    cases.push_back(
        {"block", IrQuantizationInfo(b),
         "  Quantization type: 4\naxis: -1 blockAxis: 1 blockSize: 32encInfos:\n  [0]: " + kEnc8 +
             "  [1]: " + kEnc4});
  }
  {
    // The blockScaleBitwidth field prints as a character, so 'A' shows as the letter A. blockAxis
    // is set but does not appear in the expected text.
    IrLPBQEncodingInfo l;
    l.axis = 0;
    l.blockAxis = 1;
    l.numBlocksPerAxis = 2;
    l.blockSize = 64;
    l.blockScaleBitwidth = 'A';
    l.encInfos = {enc4()};
    l.blocksScale8 = {3, 200};
    cases.push_back({"lpbq 8-bit scales", IrQuantizationInfo(l),
                     "  Quantization type: 5\naxis: 0 numBlocksPerAxis: 2 blockSize: 64 "
                     "blockScaleBitwidth: AencInfos:\n  [0]: " +
                         kEnc4 + "blocksScale8:\n  [0]: 3\n  [1]: 200\n"});
    // Each expectation shows only one scale list: the 8-bit list in the first case and the 16-bit
    // list in the second. The encInfos header still appears when that list is empty.
    l.blockScaleBitwidth = 4;
    l.blocksScale8.clear();
    l.blocksScale16 = {65535};
    l.encInfos.clear();
    // The literal is split after "\x04" because a hex escape absorbs every following hex digit,
    // and the 'e' of "encInfos" would otherwise join the escape.
    cases.push_back(
        {"lpbq 16-bit scales", IrQuantizationInfo(l),
         std::string("  Quantization type: 5\naxis: 0 numBlocksPerAxis: 2 blockSize: 64 "
                     "blockScaleBitwidth: \x04"
                     "encInfos:\nblocksScale16:\n  [0]: 65535\n")});
  }
  {
    // The character fields print as letters. The encodings follow indexBitwidth directly, with no
    // header of their own.
    IrVectorEncodingInfo v;
    v.axis = 1;
    v.rowsPerBlock = 4;
    v.columnsPerBlock = 8;
    v.rowAxis = 'r';
    v.columnAxis = 'c';
    v.vectorDimension = 'd';
    v.vectorStride = 's';
    v.indexBitwidth = 'i';
    v.encInfos = {enc(8, -128)};
    cases.push_back(
        {"vector", IrQuantizationInfo(v),
         "  Quantization type: 6\naxis: 1 rowsPerBlock: 4 columnsPerBlock: 8 rowAxis: r "
         "columnAxis: c vectorDimension: d vectorStride: s indexBitwidth: i  [0]: " +
             kEnc8});
  }
  {
    // Only valueEncoding, blockRank, blockCount and scaleDataType are printed, as numbers. The
    // block dimensions and block scales do not show in the text.
    IrMicroscalingEncodingInfo m;
    m.valueEncoding = ZIL_FLOAT_ENCODING_MXFP4_E2M1;
    m.blockRank = 1;
    m.blockDimensions = {32};
    m.blockCount = 7;
    m.scaleDataType = ZIL_DATATYPE_UINT_8;
    m.blockScales8 = {1, 2};
    cases.push_back({"microscaling", IrQuantizationInfo(m),
                     "  Quantization type: 12\nvalueEncoding: 4 blockRank: 1 blockCount: 7 "
                     "scaleDataType: 264\n"});
    cases.push_back(
        {"microscaling defaults", IrQuantizationInfo(IrMicroscalingEncodingInfo{}),
         "  Quantization type: 12\nvalueEncoding: 2147483647 blockRank: 0 blockCount: 0 "
         "scaleDataType: 2147483647\n"});
  }
  {
    // The array-of record prints its encoding by name and its element count, then the full nested
    // info text of each element, including an element of unknown kind.
    IrArrayOfEncodingInfo arr;
    arr.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET;
    arr.vectorElements = {IrQuantizationInfo(enc(8, -128)), IrQuantizationInfo{}};
    cases.push_back(
        {"array-of", IrQuantizationInfo(arr),
         "  Quantization type: 13\nquantizationEncoding: "
         "ZIL_QUANTIZATION_ENCODING_BW_SCALE_OFFSET numElements: 2\n"
         "  [0]:   Quantization type: 0\n  Params: \n  " +
             kEnc8 + "  [1]:   Quantization type: 2147483647\nunknown quantization encoding\n"});
    // When the array-of kind is set as the record's own encoding, the name prints as UNKNOWN.
    arr.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_ARRAY_OF;
    arr.vectorElements.clear();
    cases.push_back({"array-of empty", IrQuantizationInfo(arr),
                     "  Quantization type: 13\nquantizationEncoding: UNKNOWN numElements: 0\n"});
  }
  return cases;
}

// SCOPED_TRACE tags each failure with the case name, since all cases run in one test.
TEST(QuantPrint, InfoTexts) {
  for (const auto& c : printCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.info), c.expected);
  }
}

// The encoding and block records also stream on their own. A default encoding prints every number
// as 0, with only the mapping changed here.
TEST(QuantPrint, RecordsOnTheirOwn) {
  EXPECT_EQ(text(enc(8, -128)), kEnc8);
  IrQuantizationEncodingInfo undefinedMapping;
  undefinedMapping.mapping = ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED;
  EXPECT_EQ(text(undefinedMapping),
            "bw: 0 min: 0 max: 0 scale: 0 offset: 0 mapping: "
            "ZIL_QUANTIZATION_ENCODING_MAPPING_UNDEFINED\n");
  // An empty block record still prints the "encInfos:" header, with no element lines after it.
  EXPECT_EQ(text(IrBQEncodingInfo{}), "axis: 0 blockAxis: 0 blockSize: 0encInfos:\n");
}

}  // namespace
