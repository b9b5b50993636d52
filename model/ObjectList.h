#pragma once
// The owning list that every list of the domain model is: items addressed by 0-based position,
// with the list's index error for a position outside it.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/TextFormat.h"
#include "resources/ModelStrings.h"

namespace model {

// A list of objects addressed by 0-based position. It owns its items through Ptr: unique_ptr for
// items that belong to one list only, shared_ptr where other holders (a report's selection, an
// employee's cached group) must keep an item alive after the list has been refilled.
template <class T, class Ptr = std::unique_ptr<T>>
class TObjectList {
 public:
  using value_type = T;
  using pointer_type = Ptr;

  TObjectList() = default;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  T& Items(int index) { return *items_[CheckIndex(index)]; }
  const T& Items(int index) const { return *items_[CheckIndex(index)]; }
  // The owning pointer itself, for holders that share the item.
  const Ptr& ItemPtr(int index) const { return items_[CheckIndex(index)]; }

  T& Add(Ptr item) { return Insert(Count(), std::move(item)); }
  T& Add() {
    if constexpr (std::is_same_v<Ptr, std::shared_ptr<T>>) {
      return Add(std::make_shared<T>());
    } else {
      return Add(std::make_unique<T>());
    }
  }
  T& Insert(int index, Ptr item) {
    if (index < 0 || index > Count()) throw std::out_of_range(IndexErrorText(index));
    if (!item) throw std::invalid_argument(std::string(res::kListNullItem));
    return **items_.insert(items_.begin() + index, std::move(item));
  }
  // Position of the first item for which match(item) holds, or -1: the lists' look-ups by id.
  template <class Match>
  int IndexOf(Match match) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (match(*items_[i])) return static_cast<int>(i);
    return -1;
  }

  void Delete(int index) { items_.erase(items_.begin() + CheckIndex(index)); }
  void Clear() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  // Copies share nothing for unique_ptr lists; only the shared lists are copyable.
  TObjectList(const TObjectList&) = default;
  TObjectList& operator=(const TObjectList&) = default;

 private:
  static std::string IndexErrorText(int index) { return platform::Format(res::kListIndexError, {index}); }
  std::size_t CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range(IndexErrorText(index));
    return static_cast<std::size_t>(index);
  }

  std::vector<Ptr> items_;
};

}  // namespace model
