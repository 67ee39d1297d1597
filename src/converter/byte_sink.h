// Where a writer puts the bytes it writes, in order: a file, a string in
// memory, anything. Writers over a sink know nothing of files or of the
// converter; a sink that fails keeps its failure for its owner to report.
#ifndef KALVERON_BYTE_SINK_H
#define KALVERON_BYTE_SINK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

class ByteSink {
public:
  virtual ~ByteSink() = default;
  // The next `count` bytes.
  virtual void put(const std::uint8_t* bytes, std::size_t count) = 0;
};

// The bytes kept in a string.
class StringSink : public ByteSink {
public:
  void put(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.append(reinterpret_cast<const char*>(bytes), count);
  }
  const std::string& bytes() const { return bytes_; }

private:
  std::string bytes_;
};

// The bytes written to a file: its failures are the file's (close()).
class FileSink : public ByteSink {
public:
  explicit FileSink(files::OutputFile& file) : file_(file) {}
  void put(const std::uint8_t* bytes, std::size_t count) override { file_.write(bytes, count); }

private:
  files::OutputFile& file_;
};

#endif
