// The small lists an op keeps of its tensor links: most ops have one or two inputs and one
// output, so the first N elements live in place and only a longer list takes a heap block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace modeltools::ops {

// A sequence of T with room for N elements in place. Once a list outgrows its place it keeps its
// heap block (grown by doubling) until it is destroyed, as a std::vector keeps its capacity.
// Element addresses change when the list grows, inserts or erases.
template <typename T, uint32_t N>
class LinkList {
  static_assert(N > 0);
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  LinkList() noexcept {}
  LinkList(const LinkList& other) { assign(other.begin(), other.end()); }
  LinkList& operator=(const LinkList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ~LinkList() {
    clear();
    if (onHeap()) std::allocator<T>().deallocate(heap_, capacity_);
  }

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
  // std::out_of_range "vector" past the end, as std::vector::at reports it.
  const T& at(size_type i) const {
    if (i >= size_) throw std::out_of_range("vector");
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
  void push_back(T value) {
    if (size_ == capacity_) reserve(size_type{capacity_} * 2);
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

  friend bool operator==(const LinkList& a, const LinkList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const LinkList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool onHeap() const { return capacity_ > N; }
  void reserve(size_type wanted) {
    if (wanted <= capacity_) return;
    T* fresh = std::allocator<T>().allocate(wanted);
    std::uninitialized_move_n(data(), size_, fresh);
    std::destroy_n(data(), size_);
    if (onHeap()) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = fresh;
    capacity_ = static_cast<uint32_t>(wanted);
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  union {
    alignas(T) unsigned char place_[N * sizeof(T)];
    T* heap_;
  };
};

}  // namespace modeltools::ops
