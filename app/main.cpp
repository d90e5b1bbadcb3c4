#include <cstdio>

// The game is being assembled; this placeholder keeps the build whole until it is.
int main() {
  std::puts("morvane: not assembled yet");
  return 1;
}
