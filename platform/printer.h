#pragma once
// The station printer. A print job (one report, one test page) is built in
// memory as one byte stream, control texts included, and handed to the
// printer whole when it is finished, so a job is never half delivered and a
// report that fails on the way prints nothing.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace qor::platform {

// Where a delivered job went, for telling the user.
struct Delivery {
  // The job's own file under the current drive ("PRINT/JOB0007.PRN") when
  // each job becomes a file; empty when it went elsewhere.
  std::string job_file;
  // The printer command of the station's setting took the job whole.
  bool to_command = false;
};

// What the message bar says of a delivered job: "Printed to
// PRINT/JOB0007.PRN", "Sent to the printer command", or nothing for a job
// that went to a printer's device or file.
std::string DeliveryNote(const Delivery& delivery);

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one whole job. Throws Error naming the destination when it
  // cannot take the job; nothing else is touched then.
  virtual Delivery Deliver(std::string_view job) = 0;
};

// Where QOR_PRINTER sends the jobs:
// - empty: each job becomes a new file PRINT/JOBnnnn.PRN under the
//   current drive's directory, numbered one above the highest job there;
// - "|command": the job is piped to the command, run by /bin/sh -c. The
//   command is the station's own setting, written by whoever installs the
//   station, never text a user typed; it fails the job when it exits with
//   a status other than 0;
// - anything else: a file or device path that each job is appended to.
// How long a printer may take nothing before its job is given up, so that
// a printer that is offline, a FIFO that nobody reads or a command that
// never reads cannot hold the program.
inline constexpr std::chrono::seconds kPrinterPatience{30};

class SystemPrinter : public Printer {
 public:
  // `current_directory` is the current drive's directory.
  // `patience` is how long delivery waits for the destination to take
  // more of the job, or for a command to finish after the job is in.
  explicit SystemPrinter(std::string destination, std::string current_directory = ".",
                         std::chrono::milliseconds patience = kPrinterPatience);
  Delivery Deliver(std::string_view job) override;

 private:
  std::string destination_;
  std::string current_directory_;
  std::chrono::milliseconds patience_;
};

// For tests: keeps every job's bytes; with `refusal` set, refuses every job
// with that message as a failing destination would.
class FakePrinter : public Printer {
 public:
  Delivery Deliver(std::string_view job) override {
    if (while_delivering) while_delivering();
    if (!refusal.empty()) throw Error(refusal);
    jobs.emplace_back(job);
    return delivery;
  }
  std::vector<std::string> jobs;
  std::string refusal;
  Delivery delivery;  // where each job is said to go
  std::function<void()> while_delivering;  // what happens while a job goes out
};

// One job being printed. Lines end with CR LF; a new page is a form feed
// followed by a line end. A job dropped without Finish() prints nothing.
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}

  // Text as it is to be printed; its bytes count as print positions.
  PrintJob& Text(std::string_view text);
  // Blanks up to column n (counted from 1) before the next text. At or
  // past column n nothing is added, so the text runs on in the same line.
  PrintJob& Column(int column);
  PrintJob& EndLine();
  PrintJob& FormFeed();
  // Printer control bytes, sent as they are; they take no print position.
  PrintJob& Control(std::string_view bytes);

  // The column the next text lands in (1 after a carriage return).
  int CurrentColumn() const { return column_; }
  const std::string& Bytes() const { return bytes_; }

  // Hands the job to the printer; Error when its destination fails.
  Delivery Finish();

 private:
  void Append(std::string_view bytes, bool takes_positions);
  Printer& printer_;
  std::string bytes_;
  int column_ = 1;
};

}  // namespace qor::platform
