/*
 * Turns a crash signal into a numbered runtime error that is reported before the process exits.
 * The guard prepares what the handler will need, such as the UTC offset and a separate stack, and
 * then installs OnFatalSignal. The handler works out the error and code address, passes them to
 * the reporter, runs the machine's emergency cleanups, shows the message and leaves through _exit.
 * The helpers it uses for files, text and dates work in fixed buffers without the heap, because
 * the crash may have struck inside the allocator.
 */
#include "pc/fatal_signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdint>

#include "calendar/civil_calendar.h"
#include "pc/host/write_all.h"
#include "pc/runtime_failure.h"

namespace pc {
namespace {

using host::WriteAll;

constexpr int kFatalSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// A fault this close to the stack pointer is the stack running into its guard.
constexpr uintptr_t kStackFaultDistance = 256 * 1024;
constexpr size_t kAlternateStackSize = 64 * 1024;

// Everything the handler reads is set up before the handlers are installed.
Machine* volatile gMachine = nullptr;
FatalSignalReporter gReporter;
volatile sig_atomic_t gHandling = 0;
// Worked out ahead of time because localtime_r is not safe in a signal handler.
long gUtcOffsetSeconds = 0;
alignas(16) char gAlternateStack[kAlternateStackSize];
struct sigaction gPreviousActions[kSignalCount];
stack_t gPreviousStack;

// Both fields stay zero on a processor that PlaceOf has no branch for.
struct FaultPlace {
  const void* code = nullptr;
  uintptr_t stackPointer = 0;
};

FaultPlace PlaceOf(const void* context) {
  const auto* user = static_cast<const ucontext_t*>(context);
  FaultPlace place;
#if defined(__x86_64__)
  place.code = reinterpret_cast<const void*>(user->uc_mcontext.gregs[REG_RIP]);
  place.stackPointer = static_cast<uintptr_t>(user->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  place.code = reinterpret_cast<const void*>(user->uc_mcontext.pc);
  place.stackPointer = static_cast<uintptr_t>(user->uc_mcontext.sp);
#else
  (void)user;
#endif
  return place;
}

// Measures how far the faulting address lies from the stack pointer, in either direction. An
// access 100 KB below it gives 102400, under the limit of 262144, and counts as overflow; a null
// pointer is normally much further away.
bool IsStackOverflow(const siginfo_t* info, const FaultPlace& place) {
  auto fault = reinterpret_cast<uintptr_t>(info->si_addr);
  // Without a known stack pointer the fault is reported as a segmentation fault.
  if (place.stackPointer == 0) return false;
  uintptr_t distance =
      fault > place.stackPointer ? fault - place.stackPointer : place.stackPointer - fault;
  return distance < kStackFaultDistance;
}

uint16_t ErrorNumberOf(int signal, const siginfo_t* info, const FaultPlace& place) {
  switch (signal) {
    case SIGFPE:
      return kDivisionByZeroError;
    case SIGSEGV:
      return IsStackOverflow(info, place) ? kStackOverflowError : kSegmentationFaultError;
    case SIGBUS:
      return kBusError;
    case SIGILL:
      return kIllegalInstructionError;
    default:
      return kAbortError;
  }
}

// Days since 1 January 1970 to a DOS date, by the calendar's arithmetic alone.
DosDate DateOfHostDay(int64_t days) {
  calendar::CivilDate civil = calendar::DateOfDay(days);
  DosDate date;
  date.day = static_cast<uint8_t>(civil.day);
  date.month = static_cast<uint8_t>(civil.month);
  date.year = static_cast<uint16_t>(civil.year);
  date.weekday = static_cast<uint8_t>(calendar::WeekdayOfDay(days));
  return date;
}

// A machine with a virtual clock supplies the time itself; otherwise the host's UTC time is
// shifted by the offset stored beforehand.
void DateTimeNow(DosDate& date, DosTime& time) {
  if (VirtualClock* clock = gMachine != nullptr ? gMachine->virtualClock() : nullptr) {
    date = clock->Date();
    time = clock->Time();
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t local = static_cast<int64_t>(now.tv_sec) + gUtcOffsetSeconds;
  // Rounds down for times before 1970 as well: local = -1 gives (-1 - 86399) / 86400 = -1, and the
  // remaining 86399 seconds read 23:59:59 on the day before.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t seconds = local - days * 86400;
  date = DateOfHostDay(days);
  time.hours = static_cast<uint8_t>(seconds / 3600);
  time.minutes = static_cast<uint8_t>(seconds / 60 % 60);
  time.seconds = static_cast<uint8_t>(seconds % 60);
  time.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
}

// Returns the new length and writes no terminator; the caller must provide enough room.
size_t AppendText(char* buffer, size_t size, const char* text) {
  while (*text != '\0') buffer[size++] = *text++;
  return size;
}

// Writes the low 16 bits as four digits with leading zeros, so 0x2B becomes "002B".
size_t AppendHex4(char* buffer, size_t size, uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) buffer[size++] = kDigits[(value >> shift) & 0xF];
  return size;
}

// The order matters: the error is recorded first, in case a later step fails, and the cleanups put
// the host terminal back before the message is shown on it.
void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  // A second entry, for instance from another thread, ends at once rather than disturbing the
  // report under way.
  if (gHandling != 0) _exit(255);
  gHandling = 1;
  FaultPlace place = PlaceOf(context);
  RuntimeError error{ErrorNumberOf(signal, info, place), ImageOffsetOf(place.code)};
  DosDate date;
  DosTime time;
  DateTimeNow(date, time);
  FatalSignalReporter reporter = gReporter;
  if (reporter.report != nullptr) reporter.report(reporter.context, error, date, time);
  if (gMachine != nullptr) gMachine->RunEmergencyCleanups();
  if (reporter.notify != nullptr) {
    reporter.notify(reporter.context, error);
  } else {
    SignalSafeWriteRuntimeMessage(error);
  }
  // Skips exit handlers and static destructors, which cannot be relied on after a crash. The
  // status is the error number's low byte.
  _exit(error.number & 0xFF);
}

long LocalUtcOffset() {
  time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

FatalSignalGuard::FatalSignalGuard(Machine& machine, FatalSignalReporter reporter) {
  gUtcOffsetSeconds = LocalUtcOffset();
  // An empty argument leaves a reporter set earlier in force.
  if (reporter.report != nullptr || reporter.notify != nullptr) SetReporter(reporter);
  gHandling = 0;
  gMachine = &machine;
  stack_t alternate{};
  alternate.ss_sp = gAlternateStack;
  alternate.ss_size = sizeof(gAlternateStack);
  // After a stack overflow the normal stack has no room for the handler, so it needs one of its
  // own.
  sigaltstack(&alternate, &gPreviousStack);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  // SA_RESETHAND restores the default action on entry, so the same signal cannot come back to this
  // handler.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int fatal : kFatalSignals) sigaddset(&action.sa_mask, fatal);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &action, &gPreviousActions[i]);
}

FatalSignalGuard::~FatalSignalGuard() {
  // The old actions return before gMachine is cleared, so a crash in between no longer reaches
  // this handler.
  for (int i = 0; i < kSignalCount; ++i) sigaction(kFatalSignals[i], &gPreviousActions[i], nullptr);
  sigaltstack(&gPreviousStack, nullptr);
  gMachine = nullptr;
  gReporter = {};
}

void FatalSignalGuard::SetReporter(FatalSignalReporter reporter) {
  // The handler takes a copy; the function is set last so that it never
  // sees a new function with an old context.
  gReporter.report = nullptr;
  gReporter.notify = nullptr;
  gReporter.context = reporter.context;
  gReporter.notify = reporter.notify;
  gReporter.report = reporter.report;
}

// Creates the file if it is missing. False can also mean that only part of the data was written.
bool SignalSafeAppend(const char* hostPath, const char* data, size_t size) {
  int descriptor = open(hostPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) return false;
  bool complete = WriteAll(descriptor, data, size);
  close(descriptor);
  return complete;
}

void SignalSafeWriteConsole(const char* data, size_t size) {
  WriteAll(STDERR_FILENO, data, size);
}

void SignalSafeWriteRuntimeMessage(const RuntimeError& error) {
  char message[64];
  size_t size = AppendText(message, 0, "Runtime error ");
  char digits[6];
  int count = 0;
  uint32_t number = error.number;
  // Digits come out lowest first and are copied back in reverse: 216 is stored as 6, 1, 2. Testing
  // at the end lets zero still produce one digit.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) message[size++] = digits[--count];
  size = AppendText(message, size, " at ");
  // The address prints as two 16-bit halves: 0x00012345 becomes 0001:2345.
  size = AppendHex4(message, size, error.address >> 16);
  message[size++] = ':';
  size = AppendHex4(message, size, error.address & 0xFFFF);
  size = AppendText(message, size, ".\r\n");
  SignalSafeWriteConsole(message, size);
}

void SignalSafeClearConsole() {
  // tcgetattr, unlike isatty, is on the list of services safe in a handler.
  termios modes{};
  // Fails when standard error is not a terminal, which keeps the escape sequences out of a
  // redirected file.
  if (tcgetattr(STDERR_FILENO, &modes) != 0) return;
  static const char kClear[] = "\x1b[H\x1b[2J";
  SignalSafeWriteConsole(kClear, sizeof kClear - 1);
}

}  // namespace pc
