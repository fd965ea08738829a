// The ops that consume a tensor, ordered by the address of the op object, without duplicates.
// Most tensors have at most one consumer: that one is kept in place; from the second on, all of
// them live in a std::set out of line, so adding, finding and removing stay O(log n).
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>

namespace modeltools {

namespace ops {
class IrOp;
}

class ConsumerSet {
 public:
  using OpPtr = std::shared_ptr<ops::IrOp>;
  using Many = std::set<OpPtr>;
  using value_type = OpPtr;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = OpPtr;
    using difference_type = std::ptrdiff_t;
    using pointer = const OpPtr*;
    using reference = const OpPtr&;

    const_iterator() = default;
    reference operator*() const { return inMany_ ? *at_ : *single_; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (inMany_) {
        ++at_;
      } else {
        single_ = nullptr;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      if (a.inMany_ != b.inMany_) return false;
      return a.inMany_ ? a.at_ == b.at_ : a.single_ == b.single_;
    }

   private:
    friend class ConsumerSet;
    explicit const_iterator(const OpPtr* single) : single_(single) {}
    explicit const_iterator(Many::const_iterator at) : at_(at), inMany_(true) {}

    const OpPtr* single_ = nullptr;
    Many::const_iterator at_{};
    bool inMany_ = false;
  };
  using iterator = const_iterator;

  ConsumerSet() = default;
  ConsumerSet(std::initializer_list<OpPtr> ops) {
    for (const OpPtr& op : ops) insert(op);
  }
  ConsumerSet(const ConsumerSet& other)
      : single_(other.single_),
        many_(other.many_ ? std::make_unique<Many>(*other.many_) : nullptr) {}
  ConsumerSet& operator=(const ConsumerSet& other) {
    if (this != &other) *this = ConsumerSet(other);
    return *this;
  }
  ConsumerSet(ConsumerSet&&) noexcept = default;
  ConsumerSet& operator=(ConsumerSet&&) noexcept = default;

  const_iterator begin() const {
    if (many_) return const_iterator(many_->cbegin());
    return const_iterator(single_ ? &single_ : nullptr);
  }
  const_iterator end() const {
    if (many_) return const_iterator(many_->cend());
    return const_iterator(nullptr);
  }
  size_type size() const { return many_ ? many_->size() : (single_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  bool contains(const OpPtr& op) const {
    if (many_) return many_->contains(op);
    return single_ && single_ == op;
  }

  // Whether op was added (false: it was there already).
  bool insert(const OpPtr& op) {
    if (many_) return many_->insert(op).second;
    if (!single_) {
      single_ = op;
      return true;
    }
    if (single_ == op) return false;
    auto many = std::make_unique<Many>();
    many->insert(single_);
    many->insert(op);
    many_ = std::move(many);
    single_.reset();
    return true;
  }
  // The number of ops removed (0 or 1).
  size_type erase(const OpPtr& op) {
    if (many_) {
      const size_type erased = many_->erase(op);
      if (many_->size() == 1) {
        single_ = *many_->begin();
        many_.reset();
      }
      return erased;
    }
    if (!single_ || single_ != op) return 0;
    single_.reset();
    return 1;
  }
  void clear() {
    single_.reset();
    many_.reset();
  }

  friend bool operator==(const ConsumerSet& a, const ConsumerSet& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // The only consumer, when there is one and many_ is empty.
  OpPtr single_;
  std::unique_ptr<Many> many_;
};

}  // namespace modeltools
