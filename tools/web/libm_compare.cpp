// Which C maths functions give other bits in the browser (emscripten's musl) than on the desktop
// (glibc): prints, for each, a hash of its results over a sweep of inputs. Built natively and for
// wasm by the web check, which lists the functions whose hashes differ; physics and game code that
// call one of them part from the desktop's trace at the first call that rounds differently.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

template <typename T>
uint64_t Bits(T v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof v);
  return u;
}

template <typename T, typename F>
void Sweep(const char* name, F f) {
  uint64_t hash = 1469598103934665603ull;
  for (int i = -200000; i <= 200000; ++i) {
    T x = static_cast<T>(i) * static_cast<T>(0.0001237);
    T y = static_cast<T>(0.37) + static_cast<T>(i % 97) * static_cast<T>(0.013);
    hash = (hash ^ Bits(f(x, y))) * 1099511628211ull;
  }
  std::printf("%s %016llx\n", name, static_cast<unsigned long long>(hash));
}

}  // namespace

int main() {
  Sweep<float>("sinf", [](float x, float) { return std::sin(x); });
  Sweep<float>("cosf", [](float x, float) { return std::cos(x); });
  Sweep<float>("tanf", [](float x, float) { return std::tan(x); });
  Sweep<float>("asinf", [](float x, float) { return std::asin(x / 25); });
  Sweep<float>("acosf", [](float x, float) { return std::acos(x / 25); });
  Sweep<float>("atanf", [](float x, float) { return std::atan(x); });
  Sweep<float>("atan2f", [](float x, float y) { return std::atan2(x, y); });
  Sweep<float>("sqrtf", [](float x, float) { return std::sqrt(std::fabs(x)); });
  Sweep<float>("expf", [](float x, float) { return std::exp(x / 4); });
  Sweep<float>("logf", [](float x, float) { return std::log(std::fabs(x) + 1e-3f); });
  Sweep<float>("powf", [](float x, float y) { return std::pow(std::fabs(x), y); });
  Sweep<float>("fmodf", [](float x, float y) { return std::fmod(x, y); });
  Sweep<double>("sin", [](double x, double) { return std::sin(x); });
  Sweep<double>("cos", [](double x, double) { return std::cos(x); });
  Sweep<double>("atan2", [](double x, double y) { return std::atan2(x, y); });
  Sweep<double>("sqrt", [](double x, double) { return std::sqrt(std::fabs(x)); });
  Sweep<double>("exp", [](double x, double) { return std::exp(x / 4); });
  Sweep<double>("log", [](double x, double) { return std::log(std::fabs(x) + 1e-3); });
  Sweep<double>("pow", [](double x, double y) { return std::pow(std::fabs(x), y); });
  return 0;
}
