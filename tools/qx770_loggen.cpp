// qx770_loggen: writes a QX770 .DAT log of a simulated test chamber.
//
//   qx770_loggen OUT.DAT LINES [--seed N] [--start "2026-03-02 08:00:00"]
//                [--step SECONDS] [--program chamber|cycle|soak]
//
// Each line: record number, date, time, then T.SV T.PV T.MV H.SV H.PV H.MV
// with one decimal, TAB separated, ended by CR LF. The chamber runs a program
// of ramps and soaks over and over; each loop's process value follows its set
// value through a PI controller and a first-order plant, with a little noise.
// The same arguments always give the same file.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One program step: ramp the set values to the targets, then hold them.
// A humidity target below 0 switches the humidity loop off.
struct Segment {
  double temp, humi;
  int rampMinutes, soakMinutes;
};

const std::vector<Segment> kChamber = {
    {25, 50, 0, 30}, {85, 85, 60, 120}, {85, 30, 5, 60}, {-40, -1, 90, 120}, {25, 50, 60, 60}};
const std::vector<Segment> kCycle = {{25, -1, 0, 10}, {85, -1, 15, 30}, {-40, -1, 25, 30}, {25, -1, 15, 10}};
const std::vector<Segment> kSoak = {{25, 50, 0, 30}, {85, 85, 60, 24 * 60}, {25, 50, 60, 60}};

struct Options {
  std::string out;
  long long lines = 0;
  std::uint64_t seed = 1;
  long long startSeconds = 0;  // since 1970-01-01 00:00:00
  long long step = 1;
  const std::vector<Segment>* program = &kChamber;
};

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double Uniform() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  }
  // Roughly normal, mean 0, standard deviation about `spread`.
  double Noise(double spread) { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * spread * 1.7; }

 private:
  std::uint64_t state_;
};

// One control loop: PI controller driving a first-order plant whose steady
// value moves linearly from `low` (MV 0 %) to `high` (MV 100 %).
struct Loop {
  double low, high, tau, gain, resetSeconds;
  double pv = 0, mv = 0, integral = 0;

  void Step(double sv, bool on, double dt, Random& rnd, double noise) {
    if (on) {
      const double error = sv - pv;
      const double span = high - low;
      const double feedForward = (sv - low) / span * 100.0;
      const double candidate = feedForward + gain * error + integral;
      if (candidate > 0 && candidate < 100) integral += gain * error * dt / resetSeconds;  // anti-windup
      mv = std::clamp(feedForward + gain * error + integral, 0.0, 100.0);
    } else {
      mv = 0;
      integral = 0;
    }
    const double target = on ? low + (high - low) * mv / 100.0 : 20.0;  // off: drifts to ambient
    pv += (target - pv) * (1.0 - std::exp(-dt / tau)) + rnd.Noise(noise);
  }
};

// Set values at `seconds` into the program (which repeats).
void ProgramAt(const std::vector<Segment>& program, long long seconds, double& temp, double& humi) {
  long long cycle = 0;
  for (const Segment& s : program) cycle += (s.rampMinutes + s.soakMinutes) * 60LL;
  long long t = seconds % cycle;
  Segment prev = program.back();
  for (const Segment& s : program) {
    const long long ramp = s.rampMinutes * 60LL, soak = s.soakMinutes * 60LL;
    if (t < ramp + soak) {
      const double f = t < ramp ? static_cast<double>(t) / static_cast<double>(ramp) : 1.0;
      temp = prev.temp + (s.temp - prev.temp) * f;
      humi = s.humi < 0 ? -1 : (prev.humi < 0 ? s.humi : prev.humi + (s.humi - prev.humi) * f);
      return;
    }
    t -= ramp + soak;
    prev = s;
  }
}

class Writer {
 public:
  explicit Writer(std::FILE* f) : file_(f), buf_(1 << 20) {}
  ~Writer() { Flush(); }
  void Put(std::string_view s) {
    if (used_ + s.size() > buf_.size()) Flush();
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
  }
  void Flush() {
    if (used_ && std::fwrite(buf_.data(), 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
  }
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Appends value with one decimal ("-40.0", "24.8") to out.
char* PutOneDecimal(char* out, double value) {
  long long tenths = std::llround(value * 10.0);
  if (tenths < 0) {
    *out++ = '-';
    tenths = -tenths;
  }
  out = std::to_chars(out, out + 24, tenths / 10).ptr;
  *out++ = '.';
  *out++ = static_cast<char>('0' + tenths % 10);
  return out;
}

char* PutTwoDigits(char* out, unsigned v) {
  *out++ = static_cast<char>('0' + v / 10);
  *out++ = static_cast<char>('0' + v % 10);
  return out;
}

// "YYYY-MM-DD\tHH:MM:SS" for seconds since 1970-01-01 00:00:00.
char* PutDateTime(char* out, long long seconds) {
  using namespace std::chrono;
  const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const long long rest = seconds - days * 86400;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  out = std::to_chars(out, out + 8, static_cast<int>(ymd.year())).ptr;
  *out++ = '-';
  out = PutTwoDigits(out, static_cast<unsigned>(ymd.month()));
  *out++ = '-';
  out = PutTwoDigits(out, static_cast<unsigned>(ymd.day()));
  *out++ = '\t';
  out = PutTwoDigits(out, static_cast<unsigned>(rest / 3600));
  *out++ = ':';
  out = PutTwoDigits(out, static_cast<unsigned>(rest / 60 % 60));
  *out++ = ':';
  return PutTwoDigits(out, static_cast<unsigned>(rest % 60));
}

bool ParseStart(const char* text, long long& seconds) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  seconds = std::chrono::sys_days{ymd}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
  return true;
}

bool ParseCount(const char* text, long long& value, long long min) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end && value >= min;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  if (argc < 3 || !ParseCount(argv[2], o.lines, 0)) return false;
  o.out = argv[1];
  ParseStart("2026-03-02 08:00:00", o.startSeconds);
  for (int i = 3; i < argc; i += 2) {
    if (i + 1 == argc) return false;
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    long long n = 0;
    if (name == "--seed" && ParseCount(value, n, 0)) o.seed = static_cast<std::uint64_t>(n);
    else if (name == "--start" && ParseStart(value, o.startSeconds)) continue;
    else if (name == "--step" && ParseCount(value, o.step, 1)) continue;
    else if (name == "--program" && std::string_view(value) == "chamber") o.program = &kChamber;
    else if (name == "--program" && std::string_view(value) == "cycle") o.program = &kCycle;
    else if (name == "--program" && std::string_view(value) == "soak") o.program = &kSoak;
    else return false;
  }
  return true;
}

bool WriteLog(const Options& o) {
  std::FILE* file = std::fopen(o.out.c_str(), "wb");
  if (!file) {
    std::perror(o.out.c_str());
    return false;
  }
  Random rnd(o.seed);
  Loop temp{-70, 150, 300, 4.0, 240};
  Loop humi{0, 100, 180, 3.0, 180};
  temp.pv = 23.0 + rnd.Noise(1.0);
  humi.pv = 45.0 + rnd.Noise(3.0);
  const double dt = static_cast<double>(o.step);
  bool ok;
  {
    Writer w(file);
    char line[160];
    for (long long i = 0; i < o.lines; ++i) {
      double tSv = 0, hSv = 0;
      ProgramAt(*o.program, i * o.step, tSv, hSv);
      const bool humiOn = hSv >= 0;
      temp.Step(tSv, true, dt, rnd, 0.05);
      humi.Step(humiOn ? hSv : 0.0, humiOn, dt, rnd, 0.2);
      humi.pv = std::clamp(humi.pv, 0.0, 100.0);
      char* p = std::to_chars(line, line + 24, i + 1).ptr;
      *p++ = '\t';
      p = PutDateTime(p, o.startSeconds + i * o.step);
      for (double v : {tSv, temp.pv, temp.mv, humiOn ? hSv : 0.0, humi.pv, humi.mv}) {
        *p++ = '\t';
        p = PutOneDecimal(p, v);
      }
      *p++ = '\r';
      *p++ = '\n';
      w.Put(std::string_view(line, static_cast<std::size_t>(p - line)));
    }
    w.Flush();
    ok = !w.Failed();
  }
  if (std::fclose(file) != 0 || !ok) {
    std::perror(o.out.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: qx770_loggen OUT.DAT LINES [--seed N] [--start \"YYYY-MM-DD HH:MM:SS\"]\n"
                 "                    [--step SECONDS] [--program chamber|cycle|soak]\n");
    return 2;
  }
  return WriteLog(options) ? 0 : 1;
}
