// Translation of IR ops and tensors into the runtime's op-config, tensor, parameter and
// quantization records (zil/ZilOpConfigRecords.hpp), cached by op and tensor name.
//
// Ownership. Every record and every string or array a record points at is owned by this
// translator: an entry keeps its own copy of the name, of string values, of the tensor's
// dimensions and dynamic flags and of the block scales; package names, op types and parameter
// names point at texts the translator keeps once for all its entries, for as long as it lives.
// An op config of an op with one input (or one output) points at that tensor entry's own record
// rather than at a copy. An op entry holds the tensor entries whose records it copied (inputs,
// outputs), so a tensor record stays valid for as long as any op config that copies it, whatever
// is cleared or invalidated first. The record of a tensor parameter lives only in its op config,
// which keeps its name, dimensions and quantization itself (no tensor entry is cached for it).
// Constant data are lent, not copied: an entry keeps the IR tensor alive, and a cached record
// shares the owner of the data it was lent (IrStaticTensor::lendData), so that it stays readable
// after the constant's data are replaced, by whatever path (data rewritten in the same buffer
// are seen by the record). Memory a C++ caller lent a constant without an owner must outlive
// the records lent it.
//
// Cache hits. An entry remembers the object it translated (a weak reference to the op; the tensor
// itself) and is a hit only for that same living object under that same name, and only while the
// data of the constants it was lent (an op's constant inputs and tensor parameters) are still the
// constants' own (their data pointer and size unchanged), and while the attribute tensors whose
// values the translation rewrote into the record (the 1-D convolutions' "stride", "dilation",
// "pad_amount" and "output_padding") hold the data it read (the same pointer, size and bytes):
// replacing or rewriting such data needs no invalidation. A lookup that finds an entry of another
// or a dead object, or of replaced data, translates afresh; the old entry is kept until its cache
// is cleared, so records returned earlier stay valid as long as before (and with them the replaced
// data they point at). Entries are never updated: after an object changes otherwise (shape, type,
// quantization, links, attributes), invalidateOp / invalidateTensor make the next lookup translate
// it afresh.
//
// One use. getZilOpOnce translates an op for a single check without caching anything, so that
// validating a whole graph costs no memory per op.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/NameTable.hpp"
#include "zil/ZilOpConfigRecords.hpp"

namespace modeltools {

class IrTensor;
class IrStaticTensor;
struct IrQuantizationInfo;

namespace ops {
class IrOp;
}

class IrZilTranslator {
 public:
  struct TensorStore;
  struct TranslatedTensor;
  struct TranslatedOp;
  struct ParamTensor;

  // What the quantization translation keeps for one tensor record besides its malloc'ed arrays
  // and records: the scale/offset arrays (AXIS_SCALE_OFFSET, BLOCK, BLOCKWISE_EXPANSION), copies
  // of the block scales of a blockwise expansion, and the tensor entries whose records the
  // quantization points at (the index tensor of an array-of encoding).
  struct QuantStorage {
    std::vector<std::shared_ptr<std::vector<Zil_ScaleOffset_t>>> scaleOffsets;
    std::vector<std::shared_ptr<const void>> blockScales;
    std::vector<std::shared_ptr<TranslatedTensor>> tensors;
  };

  // Both caches empty.
  IrZilTranslator();
  // Frees every record it produced.
  ~IrZilTranslator();
  IrZilTranslator(const IrZilTranslator&) = delete;
  IrZilTranslator& operator=(const IrZilTranslator&) = delete;
  IrZilTranslator(IrZilTranslator&&) noexcept;
  IrZilTranslator& operator=(IrZilTranslator&&) noexcept;

  // ---- Ops ----

  // The op config of the op, translated on the first call for this op object under its current
  // name and cached; the cached record is reused while the op's attribute map and tensor links
  // are unchanged (their modification stamps), else translated afresh. skipStaticData leaves the
  // data of constant inputs out of records translated by this call; backend "DRAVO" changes the
  // choice of runtime type for Resize ops. Translation rewrites some attributes for the record
  // (element-wise, neuron, Gelu, Resize and ColorTransform ops) in the record's own copy of the
  // map: the op is never changed. An op without an attribute map translates as one with an empty
  // map.
  // Failures: std::invalid_argument beginning "getZilOp: " for the translation's own errors; the
  // errors of the attribute map, the tensor links, constant data and tensor translation pass
  // through. After a failure nothing is added to the op cache.
  // An empty pointer: std::runtime_error "getZilOp: Invalid op".
  Zil_OpConfig_t* getZilOp(const std::shared_ptr<ops::IrOp>& op, bool skipStaticData,
                           const std::string& backend);
  Zil_OpConfig_t* getZilOp(ops::IrOp& op, bool skipStaticData, const std::string& backend);
  // The op config of the op for one use (validation): the cached config on a hit, else one
  // translated for this use alone. Nothing joins the caches (the tensor records it builds live
  // with it; cached ones are shared), so checking a whole graph keeps no record per op. The
  // handle keeps the config and all it points at alive. Same failures as getZilOp.
  std::shared_ptr<const Zil_OpConfig_t> getZilOpOnce(ops::IrOp& op, bool skipStaticData,
                                                     const std::string& backend);

  // ---- Tensors ----

  // The record of the tensor, translated by the non-constant rules when no entry of this tensor
  // object is cached under its name (a constant tensor reached here gets no data).
  // An empty pointer: std::runtime_error "getZilTensor: Invalid tensor".
  Zil_Tensor_t* getZilTensor(const std::shared_ptr<IrTensor>& tensor);
  // The record of the constant tensor; translated with its data (or without, when skipStaticData)
  // when no entry of this tensor object is cached under its name; a cached record is returned
  // unchanged. An empty pointer: std::runtime_error "getZilStaticTensor: Invalid tensor".
  Zil_Tensor_t* getZilStaticTensor(const std::shared_ptr<IrStaticTensor>& tensor,
                                   bool skipStaticData);
  // Build, cache (replacing any entry under the name) and return a new record; the static form
  // leaves the client buffer empty.
  Zil_Tensor_t* translateNativeTensor(const std::shared_ptr<IrTensor>& tensor);
  Zil_Tensor_t* translateStaticTensor(const std::shared_ptr<IrStaticTensor>& tensor);

  // ---- Quantization ----

  // Fills params (which arrives as {ZIL_DEFINITION_UNDEFINED, ZIL_QUANTIZATION_ENCODING_UNDEFINED,
  // 32 zero bytes}) from the tensor's quantization info; handles the encodings that need the
  // tensor (float tensors, BLOCK, BW_FLOAT_BLOCK, ARRAY_OF) and hands the others to the info
  // level. Failures are std::invalid_argument beginning "translateQuantEncoding: "; params is
  // released before the error leaves.
  void translateQuantEncoding(const std::shared_ptr<IrTensor>& tensor, Zil_QuantizeParams_t& params,
                              QuantStorage& storage);
  // The info-level translation, used for every other encoding and for each element of an
  // array-of encoding. Same failure rule.
  static void translateQuantEncoding(const IrQuantizationInfo& info, Zil_QuantizeParams_t& params,
                                     QuantStorage& storage);
  // Frees what the translation allocated for params, by encoding; each freed pointer is set to
  // null, so releasing twice is harmless.
  static void releaseQuantizeParams(Zil_QuantizeParams_t& params);

  // ---- Caches ----

  // Drops every op entry (op configs and their arrays are freed once nothing else holds them).
  void clearOpCache();
  // Drops every tensor entry; a record still copied by a cached op config lives on with it.
  void clearTensorCache();
  // Drops the op's entry: the next lookup of the op translates it afresh. Records returned for
  // that entry become invalid. Nothing happens when no entry has the name.
  void invalidateOp(const std::string& opName);
  // Drops the tensor's entry and the entries of the cached ops that copied its record (as an
  // input or output now, as a tensor parameter or an attribute tensor whose values a rewrite read
  // at their next lookup), so that the next lookups translate them afresh. Records returned for
  // those entries become invalid; a tensor record still copied elsewhere lives on with that copy.
  // The name is kept until the op cache is cleared; while any is kept, a hit costs one lookup per
  // tensor parameter of the op.
  void invalidateTensor(const std::string& tensorName);

  // Number of names in each cache.
  std::size_t opCacheSize() const { return opCache.size(); }
  std::size_t tensorCacheSize() const { return tensorCache.size(); }

 private:
  using TensorEntryPtr = std::shared_ptr<TranslatedTensor>;
  using OpEntryPtr = std::shared_ptr<TranslatedOp>;

  TensorEntryPtr tensorEntry(const std::shared_ptr<IrTensor>& tensor);
  TensorEntryPtr staticTensorEntry(const std::shared_ptr<IrStaticTensor>& tensor,
                                   bool skipStaticData);
  TensorEntryPtr buildTensorEntry(const std::shared_ptr<IrTensor>& tensor, bool staticRules);
  // Fills the zero-filled record of the tensor (without its data); store keeps what it points at.
  void fillTensorRecord(const std::shared_ptr<IrTensor>& tensor, bool staticRules,
                        TensorStore& store, Zil_Tensor_t& record);
  TensorEntryPtr storeTensorEntry(TensorEntryPtr entry);
  // The cached record of an array-of index tensor; the entry joins storage.
  Zil_Tensor_t* indexTensorRecord(const std::shared_ptr<IrTensor>& tensor, QuantStorage& storage);
  OpEntryPtr translateOp(ops::IrOp& op, bool skipStaticData, const std::string& backend);
  // The cached entry of this op object under its name while its attributes, links and
  // constants' data are unchanged and no tensor parameter of it was invalidated, else null.
  const OpEntryPtr* cachedOp(ops::IrOp& op, const std::string& name) const;
  // Whether a tensor parameter of the entry was invalidated after the entry was built (or last
  // found current).
  bool invalidated(const TranslatedOp& entry) const;
  // Changes of constants' data anywhere plus tensors invalidated here: a count that grows with
  // every change a cached op entry must look at.
  uint64_t changeCount() const;
  // Lends the constant's data to the record: a record kept in the caches shares the data's owner
  // (store keeps it), a record for one use points at them.
  void lendData(IrStaticTensor& tensor, TensorStore& store, Zil_Tensor_t& record);
  // The translator's own copy of text, made on first use; it never moves or changes.
  const char* sharedText(const std::string& text);

  NameTable<TensorEntryPtr> tensorCache;
  NameTable<OpEntryPtr> opCache;
  // Entries replaced by a fresh translation of another object under the same name; kept until
  // their cache is cleared.
  std::vector<TensorEntryPtr> retiredTensors;
  std::vector<OpEntryPtr> retiredOps;
  // Tensors whose records are being built, innermost last (an index tensor must not lead back to
  // one of them).
  std::vector<const IrTensor*> tensorsInTranslation;
  // False while a translation for one use runs: the tensor entries it builds stay out of the
  // cache.
  bool keepTensorEntries = true;
  // Tensor names given to invalidateTensor while ops were cached, with the change count
  // (changeCount) just after: an op entry found current before holds a stale record of that
  // tensor when the tensor is one of its parameters (whose records have no tensor entry to drop).
  // Emptied with the op cache.
  std::unordered_map<std::string, uint64_t> invalidatedNames;
  uint64_t invalidations = 0;
  // Package names, op types and parameter names of the op configs (a node set: its texts never
  // move). Kept when the caches are cleared: there are few of them.
  std::unordered_set<std::string> sharedTexts;
};

}  // namespace modeltools
