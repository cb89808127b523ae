#pragma once
// The price change file "QdP0.Trn", on the drive of the price list file:
// every category the price list editor saves is marked here for the
// point-of-sale stations. 48-byte records, one per CategoryKey.
// docs/formats.md, "Price change record".

#include <cstdint>
#include <memory>
#include <string>

#include "base/decimal.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_key.h"

namespace qor {

inline constexpr const char* kPriceChangeFile = "QdP0.Trn";
inline constexpr int kPriceChangeRecordLength = 48;
inline constexpr const char* kPriceChangeMark = "U";
// One record per category.
inline constexpr std::uint64_t kLargestPriceChangeFile =
    LargestRecordFileSize(kCategoryRecords, kPriceChangeRecordLength);

// Four items: the mark "U", the category name left-justified in 20, and two
// items written as 0 that only the point-of-sale programs read.
struct PriceChangeRecord {
  std::string mark;
  std::string category_name;
  std::int16_t item3 = 0;
  Decimal item4;
  StoredBytes stored{};  // as read: a write keeps what it does not change
  bool operator==(const PriceChangeRecord&) const = default;
};

// 48 bytes, or Error naming the file and record when the items
// do not fit; decoding throws DamagedRecord naming them.
std::string EncodePriceChangeRecord(const PriceChangeRecord& record, const std::string& file_name, long number);
PriceChangeRecord DecodePriceChangeRecord(std::string bytes, const std::string& file_name, long number);

// "QdP0.Trn" on the drive of the price list file.
std::string PriceChangeFileName(const FileTable& table);

// The change record of a category encoded for a save of several records.
EncodedRecord EncodePriceChange(const FileTable& table, CategoryKey key, const PriceChangeRecord& record);

class PriceChangeFile {
 public:
  PriceChangeFile(platform::FileSystem& files, const FileTable& table, platform::Access access);
  PriceChangeRecord Read(CategoryKey key);
  void Write(CategoryKey key, const PriceChangeRecord& record);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<platform::RandomFile> file_;
};

}  // namespace qor
