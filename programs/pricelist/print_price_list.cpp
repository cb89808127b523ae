#include "programs/pricelist/print_price_list.h"

#include <optional>
#include <string>

#include "platform/printer.h"
#include "programs/pricelist/screens.h"
#include "screen/field_input.h"
#include "screen/print_using.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr int kHeadingColumn = 57;  // "DATE" and "PAGE" at the right of the heading
constexpr int kItemColumn = 31;
constexpr int kPageFull = 40;       // lines after which a category starts a new page
const std::string kRule(73, '-');
constexpr const char* kCategoryMask = "##: \\                  \\";
constexpr const char* kItemMask = " ##   \\                  \\  ####  #####.##";
constexpr const char* kFirstListMessage = "<Esc>";

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The column that centres a text in the 57 columns left of the date.
int CentredColumn(std::size_t length) {
  const int column = (kHeadingColumn - static_cast<int>(length) + 1) / 2;
  return column < 1 ? 1 : column;
}

class PriceListReport {
 public:
  PriceListReport(Context& ctx, const DepartmentNames& names) : ctx_(ctx), names_(names), job_(ctx.services.printer) {
    job_.Control(ctx.printer.elite);
  }

  void Department(PriceFile& file, int department, bool first) {
    if (!first) job_.FormFeed();
    Heading(department);
    for (int category = 1; category <= kCategories; ++category) {
      PriceRecord record = ReadPriceRecord(file, {.department = department, .category = category});
      if (IsBlank(record.name[0])) continue;
      if (lines_ >= kPageFull) {
        job_.FormFeed();
        Heading(department);
      }
      CategoryBlock(category, record);
    }
  }

  platform::Delivery Finish() {
    job_.FormFeed();
    return job_.Finish();
  }

 private:
  void Heading(int department) {
    ++page_;
    const std::string& company = ctx_.system.text[1];
    job_.Column(CentredColumn(company.size())).Text(company);
    job_.Column(kHeadingColumn).Text("DATE " + ctx_.system.start_date).EndLine();
    job_.Column(CentredColumn(10)).Text("PRICE LIST");
    job_.Column(kHeadingColumn).Text("PAGE " + std::to_string(page_)).EndLine();
    job_.EndLine();
    const std::string& name = names_[department];
    const std::string fill(name.size() < 19 ? 19 - name.size() : 0, ' ');
    job_.Text(name + " Categories " + fill + "     Category Items        Pieces   Price ").EndLine();
    job_.Text(kRule).EndLine();
    lines_ = 5;
  }

  void CategoryBlock(int category, const PriceRecord& record) {
    for (int item = 1; item <= kPriceItems; ++item) {
      if (item == 1) job_.Text(PrintUsing(kCategoryMask, {Decimal(category), record.name[0]}));
      job_.Column(kItemColumn);
      job_.Text(PrintUsing(kItemMask, {Decimal(item), record.name[item], Decimal(record.pieces[item]),
                                       record.amount[item]}));
      job_.EndLine();
      ++lines_;
    }
    job_.Text(kRule).EndLine();
    ++lines_;
  }

  Context& ctx_;
  const DepartmentNames& names_;
  platform::PrintJob job_;
  int page_ = 0;
  int lines_ = 0;
};

struct DepartmentRange {
  int first;
  int last;
};

// The first and last department, or nothing when the user leaves with Esc
// at the first list. Esc at the last list asks for the first again. The
// first list shows `first_message` on the message bar the first time.
std::optional<DepartmentRange> AskDepartments(Context& ctx, const DepartmentNames& names,
                                              std::string first_message) {
  while (true) {
    ShowMessage(ctx, first_message);
    first_message = kFirstListMessage;
    ClearRect(ctx, 2, 1, 21, 80);
    ShowPrompt(ctx, "Select FIRST Department to Print");
    const std::optional<int> first =
        PickDepartment(ctx, names, {.title = "First Print Department", .top = 6, .left = 2, .department = 1});
    if (!first) return std::nullopt;
    // The bar starts where the list before left it.
    std::optional<int> last = first;
    do {
      ShowPrompt(ctx, "Select LAST Department to Print");
      last = PickDepartment(ctx, names, {.title = "Last Print Department", .top = 6, .left = 33, .department = *last});
    } while (last && *last < *first);
    if (last) return DepartmentRange{*first, *last};
  }
}

bool PrinterReady(Context& ctx) {
  ShowMessage(ctx, " <Esc>=Cancel ");
  ShowPrompt(ctx, "Ready Printer With Paper...Press <->");
  return !InputField(ctx, 40, 24, "K", 1, 0, {.key_table_mask = "10005"}).EndedBy("ESC");
}

platform::Delivery PrintDepartments(Context& ctx, const DepartmentNames& names, DepartmentRange range) {
  platform::DiscardKeysStruckMeanwhile discard(ctx.services.keyboard);
  ShowMessage(ctx, " Printing... (given up if the printer takes nothing for " +
                       std::to_string(platform::kPrinterPatience.count()) + " seconds) ");
  // No key is awaited until the job is delivered, and a printer command
  // may take its time: the message must be on the screen meanwhile.
  ctx.services.terminal.Present(ctx.screen);
  PriceFile file = OpenPriceFile(ctx, platform::Access::kRead);
  PriceListReport report(ctx, names);
  for (int department = range.first; department <= range.last; ++department)
    report.Department(file, department, department == range.first);
  ClosePriceFile(ctx, file);
  return report.Finish();
}

}  // namespace

void PrintPriceList(Context& ctx, const DepartmentNames& names) {
  std::string first_message = kFirstListMessage;
  while (std::optional<DepartmentRange> range = AskDepartments(ctx, names, first_message)) {
    first_message = kFirstListMessage;
    if (!PrinterReady(ctx)) continue;
    // A refused job (or an unreadable price file) is shown, and the job
    // starts again as after printing, so that the user can try again.
    try {
      const std::string note = platform::DeliveryNote(PrintDepartments(ctx, names, *range));
      if (!note.empty()) first_message = note + "   <Esc>";
    } catch (const Error& error) {
      ShowFileError(ctx, error);
    }
  }
}

}  // namespace qor
