// A compact sequence for the many small lists of the IR (an op's tensor links, an attribute
// map): the first N elements live in place, and only a longer list takes a heap block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace modeltools {

// A sequence of T with room for N elements in place (N may be 0: a pointer, a size and a
// capacity in 16 bytes). Once a list outgrows its place it keeps its heap block (grown by
// doubling) until it is destroyed, as a std::vector keeps its capacity. Element addresses change
// when the list grows, inserts or erases.
template <typename T, uint32_t N>
class SmallList {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  SmallList() noexcept {}
  SmallList(const SmallList& other) { assign(other.begin(), other.end()); }
  SmallList& operator=(const SmallList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  SmallList(SmallList&& other) noexcept { takeFrom(other); }
  SmallList& operator=(SmallList&& other) noexcept {
    if (this != &other) {
      release();
      takeFrom(other);
    }
    return *this;
  }
  ~SmallList() { release(); }

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return onHeap() ? heap_ : reinterpret_cast<T*>(place_); }
  const T* data() const { return onHeap() ? heap_ : reinterpret_cast<const T*>(place_); }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  // Past the end: std::out_of_range with the text std::vector::at gives.
  const T& at(size_type i) const {
    if (i >= size_) {
      throw std::out_of_range("vector::_M_range_check: __n (which is " + std::to_string(i) +
                              ") >= this->size() (which is " + std::to_string(size_) + ")");
    }
    return data()[i];
  }

  void clear() {
    std::destroy_n(data(), size_);
    size_ = 0;
  }
  template <typename It>
  void assign(It first, It last) {
    clear();
    reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) push_back(T(*first));
  }
  // Makes room for count elements in all (never less room than there is).
  void reserve(size_type count) {
    if (count <= capacity_) return;
    T* fresh = std::allocator<T>().allocate(count);
    std::uninitialized_move_n(data(), size_, fresh);
    std::destroy_n(data(), size_);
    if (onHeap()) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = fresh;
    capacity_ = static_cast<uint32_t>(count);
  }
  void push_back(T value) {
    if (size_ == capacity_) reserve(std::max<size_type>(1, size_type{capacity_} * 2));
    std::construct_at(data() + size_, std::move(value));
    ++size_;
  }
  // Inserts value before index (at most size()).
  void insert(size_type index, T value) {
    push_back(std::move(value));
    std::rotate(begin() + index, end() - 1, end());
  }
  void erase(size_type index) {
    std::move(begin() + index + 1, end(), begin() + index);
    std::destroy_at(end() - 1);
    --size_;
  }
  // Removes every element for which pred holds, keeping the order of the others.
  template <typename Pred>
  void eraseIf(Pred pred) {
    T* kept = std::remove_if(begin(), end(), pred);
    const auto removed = static_cast<uint32_t>(end() - kept);
    std::destroy(kept, end());
    size_ -= removed;
  }

  friend bool operator==(const SmallList& a, const SmallList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SmallList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool onHeap() const { return capacity_ > N; }
  // Destroys the elements and gives back the heap block: the list is empty and in place.
  void release() {
    clear();
    if (onHeap()) std::allocator<T>().deallocate(heap_, capacity_);
    capacity_ = N;
  }
  // Takes the elements of other (its heap block, or moved one by one from its place) into this
  // empty list in place; other is left empty.
  void takeFrom(SmallList& other) noexcept {
    if (other.onHeap()) {
      heap_ = other.heap_;
      capacity_ = other.capacity_;
      other.capacity_ = N;
    } else {
      std::uninitialized_move_n(other.data(), other.size_, data());
      std::destroy_n(other.data(), other.size_);
    }
    size_ = other.size_;
    other.size_ = 0;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  union {
    alignas(T) unsigned char place_[N == 0 ? 1 : N * sizeof(T)];
    T* heap_;
  };
};

}  // namespace modeltools
