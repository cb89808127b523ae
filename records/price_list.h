#pragma once
// The price list file: for each department and category a record with the
// category name and ten priced items. The file of file-table row 3
// (file_row::kPriceList, default "QdP1.Mas", 338 bytes), one record per
// CategoryKey.
// docs/formats.md, "Price record".

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/decimal.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_key.h"
#include "records/table_file.h"

namespace qor {

inline constexpr int kPriceItems = 10;

// Thirty-three items: item 1 kept as read, item 2 always written as 0, the
// category name, then name and amount of items 1 to 10, then their pieces.
// Index 0 of the arrays is the category; amount and pieces of index 0 are
// not stored.
struct PriceRecord {
  std::string carried;
  std::array<std::string, kPriceItems + 1> name;
  std::array<Decimal, kPriceItems + 1> amount;
  std::array<std::int16_t, kPriceItems + 1> pieces{};
  StoredBytes stored{};  // as read: a write keeps what it does not change
  bool operator==(const PriceRecord&) const = default;
};

// `length` bytes, or Error naming the file and record when the
// items do not fit; decoding throws DamagedRecord naming them.
std::string EncodePriceRecord(const PriceRecord& record, const std::string& file_name, long number, int length);
PriceRecord DecodePriceRecord(std::string bytes, const std::string& file_name, long number);

// The price list file of the file table.
class PriceFile {
 public:
  PriceFile(platform::FileSystem& files, const FileTable& table, platform::Access access);
  PriceRecord Read(CategoryKey key);
  // A record that does not fit the row's record length is refused and
  // nothing is written.
  void Write(CategoryKey key, const PriceRecord& record);
  // The same record encoded for a save of several records.
  EncodedRecord Encode(CategoryKey key, const PriceRecord& record) const;
  void Close() { file_.Close(); }
  const std::string& Name() const { return file_.Name(); }

 private:
  TableFile file_;
};

}  // namespace qor
