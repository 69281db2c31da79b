// Download and upload menu E: one entry taken out of a queue, after the
// caller names it and confirms.
#include <cctype>
#include <string>

#include "format/number_picture.h"
#include "format/path_text.h"
#include "format/small_int.h"
#include "format/text.h"
#include "queues/caller_keys.h"
#include "queues/dialogues.h"
#include "queues/download_outcomes.h"
#include "queues/queue_entries.h"
#include "queues/styled_text.h"
#include "term/palette.h"

namespace queues {
namespace {

struct EditorTexts {
  std::string_view queueName;  // "DL" or "UL"
  std::string_view emptyLine;
  std::string_view notInQueue;
};

constexpr EditorTexts kDownloadTexts{"DL", ", you don't have any files in your download queue!",
                                     " is not in your download queue!"};
constexpr EditorTexts kUploadTexts{"UL", ", you don't have any files in your upload queue!",
                                   " is not in your upload queue!"};

bool StartsWithDigit(const std::string& answer) {
  return !answer.empty() && std::isdigit(static_cast<unsigned char>(answer[0]));
}

void SendItemPrompt(QueueFloor& floor, const EditorTexts& texts, int count) {
  using namespace term;
  StyledText prompt;
  prompt
      .Add(BrightWhite(),
           "     Item number to delete from the " + std::string(texts.queueName) + " Queue? [")
      .Add(Yellow(), "1.." + format::NumberText(count))
      .Add(BrightWhite(), "] or <")
      .Add(Yellow(), "Q")
      .Add(BrightWhite(), ">uit ");
  floor.terminal().SendLine("");
  floor.terminal().SendLine("");
  floor.terminal().SendText(prompt.Render(floor.ansi()));
}

// The answer: empty, Q..., or one starting with a digit. Anything else is
// typed over: the cursor goes back to where the answer began.
std::string ReadItemAnswer(QueueFloor& floor) {
  term::Terminal& caller = floor.terminal();
  for (;;) {
    std::string answer = caller.ReadLine(3, true);
    caller.SendText(std::string(answer.size(), '\b'));
    bool usable = answer.empty() || answer[0] == 'Q' || StartsWithDigit(answer);
    if (usable || floor.door.TimeIsUp()) return answer;
  }
}

// The confirmation [y/N]: true for Y. Each key is answered with a backspace,
// so the cursor stays after the question.
bool Confirmed(QueueFloor& floor, const std::string& question) {
  floor.terminal().SendText(question);
  for (;;) {
    uint8_t key = ReadOneKey(floor);
    floor.terminal().SendText("\b");
    char upper = format::UpperChar(static_cast<char>(key));
    if (upper == 'Y') return true;
    if (upper == 'N' || key == '\r' || key == 0x1B) return false;
  }
}

std::string ConfirmQuestion(QueueFloor& floor, std::string_view before, std::string_view name,
                            std::string_view after) {
  using namespace term;
  StyledText text;
  text.Add(BrightWhite(), before);
  if (!name.empty()) text.Add(Yellow(), name).Add(BrightWhite(), after);
  text.Add(Yellow(), "y").Add(BrightWhite(), "/").Add(Yellow(), "N").Add(BrightWhite(), "] ");
  return text.Render(floor.ansi());
}

// Runs the editor's prompt until the caller names an entry (its number) or
// leaves (0). An answer that starts with a digit but is no whole number names
// no entry: it is told as typed, and nothing is removed.
int ChooseEntry(QueueFloor& floor, const EditorTexts& texts, int count) {
  for (;;) {
    SendItemPrompt(floor, texts, count);
    floor.terminal().RestartInactivityTimer();
    std::string answer = ReadItemAnswer(floor);
    if (floor.door.TimeIsUp()) floor.door.CloseDoor(false);
    if (!StartsWithDigit(answer)) return 0;
    format::SmallIntResult number = format::ParseSmallInt(answer);
    if (number.ok && number.value >= 1 && number.value <= count) return number.value;
    StyledText line;
    line.Plain("\a")
        .Add(term::LightRed(), number.ok ? format::NumberText(number.value) : answer)
        .Add(term::BrightWhite(), texts.notInQueue);
    floor.terminal().SendLine(line.Render(floor.ansi()));
  }
}

void SendEmptyEditor(QueueFloor& floor, const EditorTexts& texts) {
  term::Terminal& caller = floor.terminal();
  caller.SendLine("\a");
  caller.SendLine("");
  caller.SendLine(AddressedLine(floor, texts.emptyLine).Render(floor.ansi()));
  SendPressAnyKey(floor);
  WaitForAnyKey(floor, 3);
}

}  // namespace

void EditDownloadQueue(QueueFloor& floor) {
  DownloadQueue& queue = floor.state.DownloadQueue;
  if (queue.count <= 0 || queue.paths.empty()) {
    SendEmptyEditor(floor, kDownloadTexts);
    return;
  }
  int n = ChooseEntry(floor, kDownloadTexts, static_cast<int>(queue.paths.size()));
  if (n == 0) return;
  floor.terminal().SendLine("");
  floor.terminal().SendLine("");
  std::string name = format::FileNamePart(queue.paths[static_cast<size_t>(n - 1)]);
  if (Confirmed(floor, ConfirmQuestion(floor, "     Remove ", name, " from the DL Queue? ["))) {
    RemoveDownload(queue, n);
  }
}

void EditUploadQueue(QueueFloor& floor) {
  UploadQueue& queue = floor.state.UploadQueue;
  if (queue.count <= 0 || queue.entries.empty()) {
    SendEmptyEditor(floor, kUploadTexts);
    return;
  }
  int n = ChooseEntry(floor, kUploadTexts, static_cast<int>(queue.entries.size()));
  if (n == 0) return;
  const UploadEntry& entry = queue.entries[static_cast<size_t>(n - 1)];
  StyledText shown;
  shown.Add(term::BrightWhite(), "     " + format::PadRight(entry.fileName, 14))
      .Add(term::LightCyan(), entry.description);
  floor.terminal().SendLine("");
  floor.terminal().SendLine("");
  floor.terminal().SendLine(shown.Render(floor.ansi()));
  if (Confirmed(floor, ConfirmQuestion(floor, "     Remove the above file from the UL Queue? [", "",
                                       ""))) {
    RemoveUpload(queue, n);
  }
}

}  // namespace queues
