#include "KALVERON.h"
#include "diagnostics.h"

int main() {
  { kalveron Mydem; }
  return diagnostics::exit_status();
}
