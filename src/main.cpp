#include "KALVERON.h"

int main() {
  { kalveron Mydem; }
  return diagnostics::exit_status();
}
