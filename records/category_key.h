#pragma once
// Which category of which department a record is about. The price list,
// the price change file and both sales files keep one record per category,
// all numbered the same way, so one key gives every one of those record
// numbers and no caller passes two bare numbers that could be swapped.

namespace qor {

inline constexpr int kDepartments = 10;
inline constexpr int kCategories = 10;
// The records of a file that keeps one per category.
inline constexpr int kCategoryRecords = kDepartments * kCategories;

struct CategoryKey {
  int department = 1;  // 1 to 10
  int category = 1;    // 1 to 10

  // 10 x (department - 1) + category: department 1 holds records 1 to 10,
  // department 10 category 10 is record 100.
  long Record() const { return 10L * (department - 1) + category; }
  bool operator==(const CategoryKey&) const = default;
};

}  // namespace qor
