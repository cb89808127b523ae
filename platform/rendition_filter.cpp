#include "platform/rendition_filter.h"

#include <algorithm>
#include <cstdlib>

namespace qor::platform {

namespace {

constexpr char kEscape = '\033';
constexpr char kShiftIn = '\017';
constexpr char kShiftOut = '\016';
// Longer than any sequence curses sends: passed on as it stands.
constexpr std::size_t kLongestSequence = 64;

// Controls that move the cursor and draw nothing.
bool MovesOnly(char byte) { return byte == '\r' || byte == '\b' || byte == '\t' || byte == '\a'; }

// A CSI sequence taken apart: ESC [ prefix parameters intermediates final.
struct ControlSequence {
  std::string prefix;  // "?" of a private mode
  std::string parameters;
  std::string intermediates;
  char final = 0;
};

ControlSequence Parse(std::string_view sequence) {
  ControlSequence parsed;
  std::size_t at = 2;  // after ESC [
  while (at < sequence.size() && sequence[at] >= 0x3C && sequence[at] <= 0x3F) parsed.prefix += sequence[at++];
  while (at < sequence.size() && sequence[at] >= 0x30 && sequence[at] <= 0x3B) parsed.parameters += sequence[at++];
  while (at < sequence.size() && sequence[at] >= 0x20 && sequence[at] <= 0x2F) parsed.intermediates += sequence[at++];
  if (at < sequence.size()) parsed.final = sequence[at];
  return parsed;
}

// Cursor moves, and the cursor's visibility and blinking: they draw nothing.
bool DrawsNothing(const ControlSequence& csi) {
  if (!csi.intermediates.empty()) return false;
  if (csi.prefix.empty()) return std::string_view("HfABCDGd").find(csi.final) != std::string_view::npos;
  return csi.prefix == "?" && (csi.final == 'h' || csi.final == 'l') &&
         (csi.parameters == "25" || csi.parameters == "12");
}

// The SGR parameters, each empty one a 0; nothing when one is not a plain
// number.
std::optional<std::vector<int>> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string_view part = parameters.substr(start, end - start);
    if (part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    numbers.push_back(part.empty() ? 0 : std::atoi(std::string(part).c_str()));
    if (end == parameters.size()) return numbers;
    start = end + 1;
  }
}

using Rendition = RenditionFilter::Rendition;

void TurnOn(Rendition& r, int attribute) {
  if (std::find(r.attributes.begin(), r.attributes.end(), attribute) == r.attributes.end()) {
    r.attributes.push_back(attribute);
    std::sort(r.attributes.begin(), r.attributes.end());
  }
}

void TurnOff(Rendition& r, std::initializer_list<int> attributes) {
  for (int attribute : attributes) r.attributes.erase(std::remove(r.attributes.begin(), r.attributes.end(), attribute),
                                                      r.attributes.end());
}

// The rendition after the SGR numbers; nothing for one it does not know.
// Before the first reset the rendition it starts from is not known.
std::optional<Rendition> Applied(std::optional<Rendition> r, const std::vector<int>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      r = Rendition{};
      continue;
    }
    if (!r) return std::nullopt;
    if (n == 38 || n == 48) {
      // 38;5;n and 38;2;r;g;b
      const std::size_t count = i + 1 < numbers.size() && numbers[i + 1] == 5 ? 2 : i + 1 < numbers.size() && numbers[i + 1] == 2 ? 4 : 0;
      if (count == 0 || i + count >= numbers.size()) return std::nullopt;
      std::string colour = std::to_string(n);
      for (std::size_t k = 1; k <= count; ++k) colour += ";" + std::to_string(numbers[i + k]);
      (n == 38 ? r->foreground : r->background) = colour;
      i += count;
    } else if (n >= 1 && n <= 9) {
      TurnOn(*r, n);
    } else if (n == 10) {
      // the primary font, which nothing here leaves
    } else if (n == 22) {
      TurnOff(*r, {1, 2});
    } else if (n == 25) {
      TurnOff(*r, {5, 6});
    } else if (n == 23 || n == 24 || n == 27 || n == 28 || n == 29) {
      TurnOff(*r, {n - 20});
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      r->foreground = std::to_string(n);
    } else if (n == 39) {
      r->foreground.clear();
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      r->background = std::to_string(n);
    } else if (n == 49) {
      r->background.clear();
    } else {
      return std::nullopt;
    }
  }
  return r;
}

// The SGR that takes the terminal from `from` (nothing: not known) to `to`.
// An attribute goes off only by a reset.
std::string Change(const std::optional<Rendition>& from, const Rendition& to) {
  bool reset = !from;
  if (from)
    for (int attribute : from->attributes)
      if (std::find(to.attributes.begin(), to.attributes.end(), attribute) == to.attributes.end()) reset = true;
  const Rendition base = reset ? Rendition{} : *from;
  std::vector<std::string> parameters;
  if (reset) parameters.push_back("0");
  for (int attribute : to.attributes)
    if (std::find(base.attributes.begin(), base.attributes.end(), attribute) == base.attributes.end())
      parameters.push_back(std::to_string(attribute));
  if (to.foreground != base.foreground) parameters.push_back(to.foreground.empty() ? "39" : to.foreground);
  if (to.background != base.background) parameters.push_back(to.background.empty() ? "49" : to.background);
  if (parameters.empty()) return "";
  if (parameters.size() == 1 && parameters[0] == "0") return "\033[m";
  std::string sgr = "\033[";
  for (std::size_t i = 0; i < parameters.size(); ++i) sgr += (i ? ";" : "") + parameters[i];
  return sgr + "m";
}

bool Complete(const std::string& sequence) {
  if (sequence.size() < 2) return false;
  const char kind = sequence[1];
  if (kind == '[') return sequence.size() > 2 && sequence.back() >= 0x40 && sequence.back() <= 0x7E;
  if (kind == '(' || kind == ')') return sequence.size() == 3;
  if (kind == ']') return sequence.back() == '\a' || (sequence.size() > 3 && sequence.compare(sequence.size() - 2, 2, "\033\\") == 0);
  return true;
}

}  // namespace

std::string RenditionFilter::Pass(std::string_view output) {
  std::string out;
  for (char byte : output) Take(byte, out);
  return out;
}

std::string RenditionFilter::Settle() {
  std::string out;
  Flush(out);
  return out;
}

void RenditionFilter::Forget() {
  wanted_.reset();
  terminal_.reset();
  g0_.reset();
  shifted_.reset();
}

void RenditionFilter::Flush(std::string& out) {
  if (!wanted_ || wanted_ == terminal_) return;
  out += Change(terminal_, *wanted_);
  terminal_ = wanted_;
}

void RenditionFilter::Take(char byte, std::string& out) {
  if (!sequence_.empty()) {
    // An escape inside an escape sequence begins a new one, but for the
    // string terminator of an operating system command.
    if (byte == kEscape && (sequence_.size() < 2 || sequence_[1] != ']')) {
      Flush(out);
      out += sequence_;
      sequence_.clear();
    } else {
      sequence_ += byte;
      if (Complete(sequence_)) {
        TakeSequence(out);
        sequence_.clear();
      } else if (sequence_.size() > kLongestSequence) {
        Flush(out);
        out += sequence_;
        sequence_.clear();
      }
      return;
    }
  }
  if (byte == kEscape) {
    sequence_ = byte;
  } else if (byte == kShiftIn || byte == kShiftOut) {
    const bool shifted = byte == kShiftOut;
    if (shifted_ != shifted) out += byte;
    shifted_ = shifted;
  } else if (MovesOnly(byte)) {
    out += byte;
  } else {
    Flush(out);
    out += byte;
  }
}

void RenditionFilter::TakeSequence(std::string& out) {
  const char kind = sequence_[1];
  if (kind == '[') {
    const ControlSequence csi = Parse(sequence_);
    if (csi.final == 'm' && csi.prefix.empty() && csi.intermediates.empty()) {
      TakeRendition(csi.parameters, out);
      return;
    }
    if (!DrawsNothing(csi)) Flush(out);
    out += sequence_;
    if (!csi.intermediates.empty()) Forget();  // a soft reset, say
    return;
  }
  if (kind == '(') {
    const char set = sequence_[2];
    if (g0_ != set) out += sequence_;
    g0_ = set;
    return;
  }
  if (kind == ']') {
    out += sequence_;
    return;
  }
  Flush(out);
  out += sequence_;
  // Restoring the cursor restores its rendition, and a full reset resets
  // everything: what the terminal is in is no longer known.
  if (kind == '8' || kind == 'c') Forget();
}

void RenditionFilter::TakeRendition(std::string_view parameters, std::string& out) {
  const std::optional<std::vector<int>> numbers = Numbers(parameters);
  const bool from_reset = numbers && !numbers->empty() && numbers->front() == 0;
  if (!wanted_ && !from_reset) {
    // Nothing known yet: the change goes as it comes.
    out += sequence_;
    return;
  }
  std::optional<Rendition> next = numbers ? Applied(wanted_, *numbers) : std::nullopt;
  if (!next) {
    // A parameter not known here: the terminal alone knows the rendition.
    Flush(out);
    out += sequence_;
    wanted_.reset();
    terminal_.reset();
    return;
  }
  wanted_ = next;
}

}  // namespace qor::platform
