#pragma once
// The PC's date and time of day.

#include <string>

namespace qor::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string Date() = 0;  // MM-DD-YYYY
  virtual std::string Time() = 0;  // HH:MM:SS, 24-hour
};

class SystemClock : public Clock {
 public:
  std::string Date() override;
  std::string Time() override;
};

class FakeClock : public Clock {
 public:
  std::string Date() override { return date; }
  std::string Time() override { return time; }
  std::string date = "01-15-2026";
  std::string time = "09:30:00";
};

}  // namespace qor::platform
