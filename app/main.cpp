#include <cstdio>

int main() {
  std::puts("hordetap");
  return 0;
}
