// A table from name to value (the graph's tensors and ops, the translator's records): the entries
// sit side by side in one vector, each on a cache line of its own, and an open-addressing index
// (linear probing, power-of-two size, at most half full) holds per entry a 32-bit tag of the
// name's hash and the entry's position. Finding, adding and erasing a name touches one run of
// adjacent index slots and one entry line, whatever the table's size; an ordered tree would visit
// a node per level, most of them out of the caches once the table is large. An erased entry is
// kept for the next name added; growing rehashes the index from the tags alone.
//
// The table has no order of its own. ordered() is a name-ordered copy, built on the first read
// after a change, for the callers that walk the names in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace modeltools {

template <class Value>
class NameTable {
 public:
  struct alignas(64) Entry {
    std::string name;
    Value value;
    bool used = false;
    uint32_t nextFree = kEmpty;  // for an unused entry, the next one (kEmpty ends the chain)
  };
  using Ordered = std::map<std::string, Value>;

  // The value of the name, or null when the name is absent. Valid until the next change. The
  // non-const form lets the caller change the value, so it counts as a change of the table.
  const Value* find(const std::string& name) const {
    if (size_ == 0) return nullptr;  // without hashing the name
    const size_t slot = probe(name, tagOf(name));
    return slots_[slot].entry == kEmpty ? nullptr : &entries_[slots_[slot].entry].value;
  }
  Value* find(const std::string& name) {
    const Value* found = std::as_const(*this).find(name);
    if (found != nullptr) orderedStale_ = true;
    return const_cast<Value*>(found);
  }
  bool contains(const std::string& name) const { return find(name) != nullptr; }
  // Starts loading the index slot where a lookup of the name begins, so that an edit that is
  // about to look up several names waits for their slots once instead of one after the other.
  // Changes nothing.
  void prefetch(const std::string& name) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(tagOf(name))]);
  }

  // Adds the name with the value unless it is present; returns the stored value (valid until the
  // next change) and whether it was added.
  std::pair<Value*, bool> tryEmplace(const std::string& name, Value value) {
    orderedStale_ = true;
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const uint32_t tag = tagOf(name);
    const size_t slot = probe(name, tag);
    if (slots_[slot].entry != kEmpty) return {&entries_[slots_[slot].entry].value, false};
    uint32_t position;
    if (freeHead_ == kEmpty) {
      if (entries_.size() >= kEmpty) throw std::length_error("NameTable: too many names");
      position = static_cast<uint32_t>(entries_.size());
      entries_.emplace_back();
    } else {
      position = freeHead_;
      freeHead_ = entries_[position].nextFree;
    }
    Entry& entry = entries_[position];
    entry.name = name;
    entry.value = std::move(value);
    entry.used = true;
    slots_[slot] = Slot{tag, position};
    ++size_;
    return {&entry.value, true};
  }
  // The value of the name, added empty when absent.
  Value& operator[](const std::string& name) { return *tryEmplace(name, Value{}).first; }

  // Removes the name; returns whether it was present.
  bool erase(const std::string& name) {
    return eraseIf(name, [](const Value&) { return true; });
  }
  // Removes the name when it holds this very value; returns whether it did.
  bool eraseIfHolds(const std::string& name, const Value& value) {
    return eraseIf(name, [&value](const Value& held) { return held == value; });
  }

  void clear() {
    entries_.clear();
    freeHead_ = kEmpty;
    slots_.clear();
    size_ = 0;
    ordered_.clear();
    orderedStale_ = false;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Calls visit(name, value) for every entry, in no particular order. visit must not change the
  // table.
  template <class Visit>
  void forEach(Visit visit) const {
    for (const Entry& entry : entries_) {
      if (entry.used) visit(entry.name, entry.value);
    }
  }

  // The entries by name (a copy; see above).
  const Ordered& ordered() const {
    if (orderedStale_) {
      std::vector<const Entry*> sorted;
      sorted.reserve(size_);
      for (const Entry& entry : entries_) {
        if (entry.used) sorted.push_back(&entry);
      }
      std::sort(sorted.begin(), sorted.end(),
                [](const Entry* a, const Entry* b) { return a->name < b->name; });
      ordered_.clear();
      for (const Entry* entry : sorted) {
        ordered_.emplace_hint(ordered_.end(), entry->name, entry->value);
      }
      orderedStale_ = false;
    }
    return ordered_;
  }

 private:
  static constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
  static constexpr size_t kFirstCapacity = 64;

  struct Slot {
    uint32_t tag = 0;
    uint32_t entry = kEmpty;  // the entry's position; kEmpty: the slot is free
  };

  template <class Holds>
  bool eraseIf(const std::string& name, Holds holds) {
    if (size_ == 0) return false;
    const size_t hole = probe(name, tagOf(name));
    if (slots_[hole].entry == kEmpty) return false;
    Entry& entry = entries_[slots_[hole].entry];
    if (!holds(entry.value)) return false;
    orderedStale_ = true;
    entry.nextFree = freeHead_;
    freeHead_ = slots_[hole].entry;
    unslot(hole);
    --size_;
    entry.used = false;
    entry.name.clear();
    // The value goes last, with the table consistent, in case its destruction reads the table.
    const Value released = std::move(entry.value);
    entry.value = Value{};
    return true;
  }

  static uint32_t tagOf(const std::string& name) {
    const uint64_t hash = std::hash<std::string>{}(name);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }
  size_t home(uint32_t tag) const { return tag & (slots_.size() - 1); }

  // The slot holding the name, or the free slot that ends its run (0 for an empty index).
  size_t probe(const std::string& name, uint32_t tag) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() - 1;
    size_t at = home(tag);
    while (slots_[at].entry != kEmpty &&
           (slots_[at].tag != tag || entries_[slots_[at].entry].name != name)) {
      at = (at + 1) & mask;
    }
    return at;
  }

  // Backward-shift deletion: every later slot of the run that may move into the hole (its home
  // is not between the hole and itself) does, so no run is broken and no tombstone is left.
  void unslot(size_t hole) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = (hole + 1) & mask; slots_[at].entry != kEmpty; at = (at + 1) & mask) {
      if (((at - home(slots_[at].tag)) & mask) >= ((at - hole) & mask)) {
        slots_[hole] = slots_[at];
        hole = at;
      }
    }
    slots_[hole] = Slot{};
  }

  void grow() {
    if (slots_.size() > (size_t{1} << 31)) throw std::length_error("NameTable: too many names");
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstCapacity : old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry == kEmpty) continue;
      size_t at = home(slot.tag);
      while (slots_[at].entry != kEmpty) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  // The unused entries are chained from freeHead_: erasing and reusing allocates nothing.
  std::vector<Entry> entries_;
  uint32_t freeHead_ = kEmpty;
  std::vector<Slot> slots_;
  size_t size_ = 0;
  mutable Ordered ordered_;
  mutable bool orderedStale_ = false;
};

}  // namespace modeltools
