// What the user sees before the conversion: the welcome box and the three
// questions for file names, each asked again until the named file opens.
#include "converter/KALVERON.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/diagnostics.h"

namespace {

// Each line is 49 characters after its indentation, a tab or eight blanks.
const char* const kWelcomeBox[] = {
    "\t*************************************************",
    "\t*                                               *",
    "\t*           Welcome to KALVERON.                *",
    "\t*                                               *",
    "\t*                                               *",
    "\t*   The program accepts as input 7.5' SDTS DEM  *",
    "\t*   files (1:24000 scale) and converts them to  *",
    "        *   16-bit TGA files suitable for input to      *",
    "        *   POV-Ray.  Input files should be of the      *",
    "\t*   form: 'xxxxldef.ddf' and 'xxxxcel0.ddf'.    *",
    "        *   These files are two of 18 .ddf files        *",
    "\t*   that result after downloading and unzipping *",
    "        *   the SDTS DEM profile. Follow the prompts    *",
    "        *   to create the TGA file.                     *",
    "\t*                                               *",
    "\t*   This program was revised 7/15/01 to accept  *",
    "\t*   the new SDTS file format.  The program will *",
    "\t*   currently handle only the smaller           *",
    "\t*   (30m posting) SDTS DEM file. This file      *",
    "\t*   should be ~350KB in size.                   *",
    "\t*                                               *",
    "\t*************************************************",
};

// The texts of each question, written in order before the name is read.
const char* const kLdefQuestion[] = {
    "\n\nInput the SDTS ldef.ddf module.\n\n",
    "\nThe correct file will look like 'xxxxldef.ddf'\n",
    "\nNote 'el' not 'one'\n",
    "...where the 'xxxx' part should be four digits.\n",
    "Please type in the complete file name including the directory path\n",
    "for example: c:\\7018ldef.ddf\n\n",
    nullptr,
};

const char* const kCel0Question[] = {
    "\n\nInput the SDTS cel0.ddf module.\n\n",
    "\nThe correct file will look like 'xxxxcel0.ddf'\n",
    "\nNote 'zero' not 'oh'\n",
    "...where the 'xxxx' part should be four digits.\n",
    "Please type in the complete file name including the directory path\n",
    "for example: c:\\7018cel0.ddf\n\n",
    nullptr,
};

const char* const kOutputQuestion[] = {
    "\n\nInput the name of the output TGA file\n\n",
    "Please type in the complete file name including",
    " the directory path\n",
    "for example: a:\\outfile.tga\n\n",
    nullptr,
};

// A name holds at most 39 characters; up to 100 more of the same line are
// read and dropped.
constexpr int kNameBufferSize = 40;
constexpr int kDiscardedCharacters = 100;

// What stands in the way of a name, as the report on standard error says it.
constexpr char kNameTooLong[] =
    "the name typed is longer than 39 characters; names hold at most 39";

// Says on standard error why `name` is refused.
void report_refusal(const char* name, const std::string& why) {
  if (*name)
    diagnostics::refusal("%s: %s", name, why.c_str());
  else
    diagnostics::refusal("an empty name names no file");
}

// Asks the question until the typed name opens on the stream. `refuse` may
// refuse a name before it is opened: it gives the reason, or nullptr.
// Returns false when standard input ends first.
template <class Stream, class Refuse>
bool ask_until_open(const char* const* question, Stream& stream, char* name, Refuse refuse) {
  for (;;) {
    for (const char* const* text = question; *text; ++text)
      console::write(*text);
    bool longer = false;
    if (!console::read_line(name, kNameBufferSize, kDiscardedCharacters, &longer))
      return false;
    if (const char* why = refuse(name, longer)) {
      report_refusal(name, why);
    } else if (stream.open(name)) {
      return true;
    } else {
      // A name cut to the buffer opens only by chance; the cut is then the
      // likelier reason.
      report_refusal(name, longer ? kNameTooLong : files::open_failure(stream.open_error()));
    }
    console::writef("**Cannot open%s**\nPlease try again.\n\n", name);
  }
}

// Input names are tried as they are read.
const char* refuse_nothing(const char*, bool) {
  return nullptr;
}

}  // namespace

void kalveron::Write_Banner() {
  for (const char* line : kWelcomeBox) {
    console::write(line);
    console::write("\n");
  }
  console::write("\n");
  console::write("  Press any key to continue\n");
  console::wait_for_key();
}

void kalveron::Open_ldef_ForInput(files::InputFile& someFile, char* somefileBuffer) {
  if (!ask_until_open(kLdefQuestion, someFile, somefileBuffer, refuse_nothing)) {
    diagnostics::error("standard input ended before the ldef file was named");
    return;
  }
  someFile.close();
}

void kalveron::OpenForInput(files::InputFile& someFile, char* somefileBuffer) {
  if (!ask_until_open(kCel0Question, someFile, somefileBuffer, refuse_nothing)) {
    diagnostics::error("standard input ended before the cel0 file was named");
    return;
  }
  someFile.close();
}

void kalveron::OpenForOutput(files::OutputFile& otherFile, char* nameBuffer) {
  // The output is never a name cut short, nor one of the modules read: it
  // would replace a file the user did not name, or the module itself.
  auto refuse = [this](const char* name, bool longer) -> const char* {
    if (longer)
      return kNameTooLong;
    if (files::same_file(name, ldef_name) || files::same_file(name, cel0_name))
      return "the output would replace one of the modules read";
    return nullptr;
  };
  if (!ask_until_open(kOutputQuestion, otherFile, nameBuffer, refuse))
    diagnostics::error("standard input ended before the output file was named; nothing "
                       "was written");
}
