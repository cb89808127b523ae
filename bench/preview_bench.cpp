// How the print preview's time grows with dense raster graphics.
//
// BM_DenseRasterPage: a page of 300-dot graphics where every other dot is
// black, so each row is as many separate runs as it can hold. The time per
// dot should stay flat as the rows get wider (up to the paper's width; what
// lies beyond it is cut).
//
// BM_DitheredPagePdf: a dithered image, 8 x 10 inches at 300 dots per inch
// with no row like the one above, read and written as a PDF; the counter
// pdf_bytes is the size of the PDF.
//
// BM_OverstrikeJobPdf: "A", backspace, carriage return, over and over on
// one cell (6 MB of job at 2,000,000 strikes), read and written as a PDF
// as the tool does it. The counters: glyphs, the characters the pages
// kept, and peak_rss_mib, the most memory the process has held (the
// first run of the process is the one that counts).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/print_preview/job_interpreter.h"
#include "tools/print_preview/pdf_writer.h"

namespace qor {
namespace {

std::string DenseRaster(int row_bytes, int rows) {
  std::string row = "\x1b*b" + std::to_string(row_bytes) + "W" + std::string(row_bytes, '\xaa');
  std::string job = "\x1b*t300R\x1b*r0A";
  for (int i = 0; i < rows; ++i) job += row;
  return job + "\x1b*rB";
}

void BM_DenseRasterPage(benchmark::State& state) {
  const int row_bytes = static_cast<int>(state.range(0));
  const int rows = 300;
  const std::string job = DenseRaster(row_bytes, rows);
  for (auto _ : state) benchmark::DoNotOptimize(preview::InterpretPrintJob(job, 11));
  state.SetItemsProcessed(state.iterations() * row_bytes * 8 * rows);
}
BENCHMARK(BM_DenseRasterPage)->Arg(40)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

// Random dots (xorshift), about half of them black.
std::string DitheredRaster(int row_bytes, int rows) {
  std::uint64_t x = 0x2545F4914F6CDD1D;
  std::string job = "\x1b*t300R\x1b*r0A";
  for (int r = 0; r < rows; ++r) {
    job += "\x1b*b" + std::to_string(row_bytes) + "W";
    for (int i = 0; i < row_bytes; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      job += static_cast<char>(x & 0xff);
    }
  }
  return job + "\x1b*rB\f";
}

// As the tool does it: the job read as a stream, each page written to the
// PDF as soon as it is finished.
void BM_DitheredPagePdf(benchmark::State& state) {
  const std::string job = DitheredRaster(300, 3000);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qor-preview-bench-" + std::to_string(getpid()) + ".pdf");
  for (auto _ : state) {
    std::istringstream in(job);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    preview::PdfWriter pdf(out, path.string());
    preview::InterpretPrintJob(in, 11, [&pdf](const preview::Page& page) { pdf.AddPage(page); });
    pdf.Finish();
  }
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_DitheredPagePdf)->Unit(benchmark::kMillisecond);

double PeakResidentMib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_OverstrikeJobPdf(benchmark::State& state) {
  std::string job;
  for (long i = 0; i < state.range(0); ++i) job += "A\b\r";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qor-preview-bench-" + std::to_string(getpid()) + ".pdf");
  std::size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    std::istringstream in(job);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    preview::PdfWriter pdf(out, path.string());
    preview::InterpretPrintJob(in, 13, [&](const preview::Page& page) {
      glyphs += page.glyphs.size();
      pdf.AddPage(page);
    });
    pdf.Finish();
  }
  std::filesystem::remove(path);
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["peak_rss_mib"] = PeakResidentMib();
  state.SetBytesProcessed(state.iterations() * static_cast<long>(job.size()));
}
BENCHMARK(BM_OverstrikeJobPdf)->Arg(2'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
