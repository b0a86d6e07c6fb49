#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace foundation {

// A local (wall-clock) date and time with millisecond precision and an
// explicit null. The ERP's date 0 (30/12/1899) means "no value": here
// that is the null state, never a real date.
class DateTime {
public:
    struct Parts {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    };

    DateTime() = default;  // null
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    // Milliseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar.
    static DateTime FromTicks(int64_t ms) { DateTime d; d.ms_ = ms; return d; }
    static DateTime FromParts(const Parts& p) {
        return FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
    }
    // True when the fields form a real date (and time).
    static bool IsValid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

    bool IsNull() const { return !ms_.has_value(); }
    explicit operator bool() const { return ms_.has_value(); }
    int64_t Ticks() const { return ms_.value_or(0); }  // 0 for null
    Parts GetParts() const;  // all zero for null

    int Year() const { return GetParts().year; }
    int Month() const { return GetParts().month; }
    int Day() const { return GetParts().day; }
    int Hour() const { return GetParts().hour; }
    int Minute() const { return GetParts().minute; }
    int Second() const { return GetParts().second; }
    // 1 = Sunday ... 7 = Saturday, as the ERP numbers the days of the week.
    int DayOfWeek() const;

    DateTime DateOnly() const;  // midnight of the same day; null stays null
    DateTime AddMilliseconds(int64_t ms) const { return IsNull() ? *this : FromTicks(*ms_ + ms); }
    DateTime AddSeconds(int64_t s) const { return AddMilliseconds(s * 1000); }
    DateTime AddMinutes(int64_t m) const { return AddSeconds(m * 60); }
    DateTime AddHours(int64_t h) const { return AddMinutes(h * 60); }
    DateTime AddDays(int64_t d) const { return AddHours(d * 24); }
    DateTime AddMonths(int months) const;  // day clamped to the month's end
    // Whole units between two values (this - other), truncated toward zero.
    int64_t MillisecondsSince(const DateTime& other) const { return Ticks() - other.Ticks(); }
    int64_t MinutesSince(const DateTime& other) const { return MillisecondsSince(other) / 60000; }
    int64_t DaysSince(const DateTime& other) const { return MillisecondsSince(other) / 86400000; }

    // The default text form: "dd/mm/yyyy" (the program's fixed short date
    // format), with " hh:nn:ss" when the time is not midnight; "" for null.
    std::string ToString() const;

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ms_ == b.ms_; }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.Ticks() < b.Ticks(); }
    friend bool operator>(const DateTime& a, const DateTime& b) { return b < a; }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return !(b < a); }
    friend bool operator>=(const DateTime& a, const DateTime& b) { return !(a < b); }

private:
    std::optional<int64_t> ms_;
};

// The clock every "now" of the system reads. Tests replace it.
class Clock {
public:
    // Local wall-clock time now.
    static DateTime Now();
    static DateTime Today() { return Now().DateOnly(); }
    // Replaces the clock (an empty function restores the system clock).
    static void Set(std::function<DateTime()> now);
};

// Sets a fixed or stepping clock for the life of the object, then puts
// back the one it replaced (tests).
class ScopedClock {
public:
    explicit ScopedClock(DateTime fixed);
    explicit ScopedClock(std::function<DateTime()> now);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
    void SetNow(DateTime value);  // for the fixed form
private:
    std::shared_ptr<DateTime> value_;
    std::function<DateTime()> previous_;
};

}  // namespace foundation
