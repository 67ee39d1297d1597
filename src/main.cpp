// The program: the dialogue when started without arguments, the conversion
// of the files named on the command line (with --range from a range given),
// a batch of transfers, or a mosaic of neighbouring ones; --scene and
// --world-file in each.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "converter/KALVERON.h"
#include "extensions/batch.h"
#include "extensions/command_line.h"
#include "extensions/conversion.h"
#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/diagnostics.h"

namespace {

// The range a command line gives, or none; false (reported, the exit status
// 2) when it is not one.
bool range_of(const command_line::Request& request, elevation_range::Range& range) {
  std::string why;
  if (request.range.empty() || elevation_range::parse(request.range, range, why))
    return true;
  std::fputs(command_line::wrong_line(why).c_str(), stderr);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  console::prepare_streams();
  console::survive_a_closed_output();
  const std::vector<std::string> words = arguments::of_process(argc, argv);
  std::vector<const char*> word_pointers;
  for (const std::string& word : words)
    word_pointers.push_back(word.c_str());
  word_pointers.push_back(nullptr);
  const command_line::Request request =
      command_line::parse(static_cast<int>(words.size()), word_pointers.data());
  try {
    switch (request.form) {
    case command_line::Form::dialogue: {
      kalveron Mydem;
      break;
    }
    case command_line::Form::help:
      std::fputs(command_line::usage(), stdout);
      return 0;
    case command_line::Form::version:
      std::printf("%s\n", command_line::version().c_str());
      return 0;
    case command_line::Form::wrong:
      std::fputs(command_line::wrong_line(request.problem).c_str(), stderr);
      return 2;
    case command_line::Form::convert: {
      elevation_range::Range range;
      if (!range_of(request, range))
        return 2;
      conversion::Request asked;
      asked.modules_named = request.names.size() == 3;
      asked.transfers.assign(request.names.begin(),
                             request.names.begin() + (asked.modules_named ? 2 : 1));
      if (request.names.size() > 1)
        asked.image = request.names.back();
      asked.scene = request.scene;
      asked.world = request.world_file;
      asked.range = range;
      conversion::run(asked);
      break;
    }
    case command_line::Form::batch: {
      elevation_range::Range range;
      if (!range_of(request, range))
        return 2;
      return batch::run(request.output_dir, request.names, request.scenes, request.world_file,
                        range);
    }
    case command_line::Form::mosaic: {
      elevation_range::Range range;
      if (!range_of(request, range))
        return 2;
      conversion::Request asked;
      asked.transfers = request.names;
      asked.image = request.mosaic;
      asked.scene = request.scene;
      asked.world = request.world_file;
      asked.range = range;
      asked.form = outputs::Form::mosaic;
      conversion::run(asked);
      break;
    }
    }
  } catch (const std::bad_alloc&) {
    // Every output not yet whole has been removed on the way here.
    diagnostics::error("not enough memory for the conversion; nothing more was written");
  }
  return diagnostics::exit_status();
}
