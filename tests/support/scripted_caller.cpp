/*
 * Plays the remote caller on a simulated serial line: it collects what the door sends, draws it on
 * a terminal screen of its own and answers by script. One shared state joins the public object,
 * the line attached to the machine and a simulation step. A byte from the door goes into the raw
 * text and onto the screen at once, but rules on either are applied only in the step, after the
 * timed actions. Replies wait in a queue until the door reads them, and losing the carrier empties
 * it.
 */
#include "scripted_caller.h"

#include <deque>
#include <functional>
#include <vector>

#include "pc/bios/text_screen.h"
#include "screen/ansi_interpreter.h"
#include "screen/local_screen.h"
#include "sim_machine.h"

namespace sim {

struct ScriptedCaller::State {
  struct Rule {
    std::string text;
    std::string reply;
    bool repeat = false;
    // Offset in the received text where the next search starts; what lies before it is answered
    // already or older than the rule.
    size_t searchFrom = 0;
    bool done = false;
  };
  struct ScreenRule {
    std::string text;
    std::function<void()> action;
    bool repeat = false;
    bool shown = false;  // at the last look
    bool done = false;
  };
  struct Timed {
    uint64_t due = 0;
    std::function<void(State&)> action;
  };

  pc::host::ModemInputs inputs{true, true, false, true};
  bool dtr = true;
  bool rts = true;
  bool reading = true;
  bool breakOn = false;
  bool hungUpByDoor = false;
  pc::host::LineSettings settings;
  std::deque<pc::host::ReceivedByte> toSend;
  std::string received;
  pc::bios::TextScreen screen;
  std::unique_ptr<screen::AnsiInterpreter> terminal = MakeTerminal();
  screen::TextWindow window{screen};       // the caller's cursor and colour
  uint64_t screenLookedAt = ~uint64_t{0};  // the screen's revision at the last look
  std::vector<Rule> rules;
  std::vector<ScreenRule> screenRules;
  std::vector<Timed> timed;
  uint64_t now = 0;  // ticks since the caller was made, across midnight
  uint32_t lastTick = 0;

  static std::unique_ptr<screen::AnsiInterpreter> MakeTerminal() {
    int error = 0;
    return screen::AnsiInterpreter::Create(error);
  }
  void Receive(uint8_t value) {
    received += static_cast<char>(value);
    window.Apply(terminal->Feed(value));
  }
  void Queue(const std::string& bytes, uint8_t errors) {
    for (char c : bytes) toSend.push_back({static_cast<uint8_t>(c), errors});
  }
  void LoseCarrier() {
    inputs.dcd = false;
    toSend.clear();
  }
  void Step(uint32_t tick) {
    now += pc::TicksSince(lastTick, tick);
    lastTick = tick;
    RunDueActions();
    ApplyRules();
    ApplyScreenRules();
  }
  void RunDueActions() {
    for (size_t i = 0; i < timed.size();) {
      if (timed[i].due > now) {
        ++i;
        continue;
      }
      // Taken out and erased before it runs, because it may call After and so grow this vector.
      // The index stays, as the next entry has moved into this place. An action added already due
      // still runs in this pass.
      std::function<void(State&)> action = std::move(timed[i].action);
      timed.erase(timed.begin() + static_cast<std::ptrdiff_t>(i));
      action(*this);
    }
  }
  void After(double seconds, std::function<void(State&)> action) {
    timed.push_back({now + TicksIn(seconds), std::move(action)});
  }
  void ApplyRules() {
    for (size_t i = 0; i < rules.size(); ++i) {
      Rule& rule = rules[i];
      if (rule.done) continue;
      // One match per rule and step: a repeating rule answers a second copy in the next step.
      // After a miss the start stays where it is, so a prompt that arrives in pieces is still
      // found.
      size_t at = received.find(rule.text, rule.searchFrom);
      if (at == std::string::npos) continue;
      rule.searchFrom = at + rule.text.size();
      // Set even without a carrier: the match is used up and its reply dropped.
      rule.done = !rule.repeat;
      if (inputs.dcd) Queue(rule.reply, 0);
    }
  }
  void ApplyScreenRules() {
    if (screenRules.empty() || screen.revision() == screenLookedAt) return;
    screenLookedAt = screen.revision();
    ScreenSnapshot now(screen);
    // By index: an action may add rules of its own.
    for (size_t i = 0; i < screenRules.size(); ++i) {
      ScreenRule& rule = screenRules[i];
      if (rule.done) continue;
      bool shown = now.Contains(rule.text);
      // Fires when the text appears, not while it stays. A repeating rule fires again only after a
      // look that found the text gone.
      bool fires = shown && !rule.shown;
      rule.shown = shown;
      if (!fires) continue;
      rule.done = !rule.repeat;
      // Copied, because an added rule can move the vector and with it the function being run. For
      // the same reason the rule is not touched after the call.
      std::function<void()> action = rule.action;
      action();
    }
  }
};

class ScriptedCaller::Line final : public pc::host::LineBinding {
 public:
  explicit Line(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Service() override {}
  std::optional<pc::host::ReceivedByte> Receive() override {
    if (state_->toSend.empty()) return std::nullopt;
    pc::host::ReceivedByte byte = state_->toSend.front();
    state_->toSend.pop_front();
    return byte;
  }
  // The carrier is checked first: without one the byte is accepted and lost, so a caller who
  // stopped reading and then hung up does not hold the sender. False refuses the byte while the
  // caller is not reading.
  bool TransmitUnstreamed(uint8_t value) override {
    if (!state_->inputs.dcd) return true;
    if (!state_->reading) return false;
    state_->Receive(value);
    return true;
  }
  pc::host::ModemInputs Inputs() const override { return state_->inputs; }
  void SetOutputs(bool dtr, bool rts) override {
    // Only a fall of DTR while the carrier is up counts as the door hanging up; lowering it after
    // the caller has gone does not.
    if (state_->dtr && !dtr && state_->inputs.dcd) {
      state_->hungUpByDoor = true;
      state_->LoseCarrier();
    }
    state_->dtr = dtr;
    state_->rts = rts;
  }
  void SetLine(const pc::host::LineSettings& settings) override { state_->settings = settings; }
  void SetBreak(bool on) override { state_->breakOn = on; }

 private:
  std::shared_ptr<State> state_;
};

ScriptedCaller::ScriptedCaller(pc::Machine& machine, int com, pc::UartType uart)
    : state_(std::make_shared<State>()) {
  // Otherwise the first step would count from tick 0: with the clock at 1000, an action due at 20
  // would run at once.
  state_->lastTick = machine.clock().Ticks();
  machine.AttachLine(com, std::make_unique<Line>(state_), uart);
  // The step keeps the state alive, so a caller that goes out of scope first
  // leaves a silent line, not a dangling one.
  std::shared_ptr<State> state = state_;
  pc::Clock& clock = machine.clock();
  machine.AddSimulationStep([state, &clock] { state->Step(clock.Ticks()); });
}

ScriptedCaller::~ScriptedCaller() = default;

void ScriptedCaller::WhenReceived(std::string text, std::string reply, bool repeat) {
  // The search starts at the present end, so only text that arrives whole after this call matches.
  state_->rules.push_back({std::move(text), std::move(reply), repeat, state_->received.size()});
}

void ScriptedCaller::WhenScreenShows(std::string text, std::string reply, bool repeat) {
  // The action is stored in the state itself, so a shared pointer here would make a cycle and the
  // state would not be freed.
  std::weak_ptr<State> weak = state_;
  WhenScreenShows(
      std::move(text),
      [weak, reply = std::move(reply)] {
        std::shared_ptr<State> state = weak.lock();
        if (state && state->inputs.dcd) state->Queue(reply, 0);
      },
      repeat);
}

void ScriptedCaller::WhenScreenShows(std::string text, std::function<void()> action, bool repeat) {
  state_->screenRules.push_back({std::move(text), std::move(action), repeat});
  // Forces a look at the next step, so text already on the screen fires the new rule. Older rules
  // remember it as shown and stay quiet.
  state_->screenLookedAt = ~uint64_t{0};
}

void ScriptedCaller::Send(const std::string& bytes, uint8_t errors) {
  if (state_->inputs.dcd) state_->Queue(bytes, errors);
}

void ScriptedCaller::SendAfter(double seconds, std::string bytes) {
  state_->After(seconds, [bytes = std::move(bytes)](State& state) {
    if (state.inputs.dcd) state.Queue(bytes, 0);
  });
}

void ScriptedCaller::SendBreak() {
  Send(std::string(1, '\0'), pc::host::kBreakReceived);
}

void ScriptedCaller::HangUp() {
  state_->LoseCarrier();
}

void ScriptedCaller::HangUpAfter(double seconds) {
  state_->After(seconds, [](State& state) { state.LoseCarrier(); });
}

void ScriptedCaller::SetCarrier(bool on) {
  if (on) {
    state_->inputs.dcd = true;
  } else {
    state_->LoseCarrier();
  }
}

void ScriptedCaller::SetCts(bool on) {
  state_->inputs.cts = on;
}
void ScriptedCaller::SetDsr(bool on) {
  state_->inputs.dsr = on;
}
void ScriptedCaller::SetRing(bool on) {
  state_->inputs.ri = on;
}
void ScriptedCaller::SetReading(bool on) {
  state_->reading = on;
}

const std::string& ScriptedCaller::received() const {
  return state_->received;
}

void ScriptedCaller::ClearReceived() {
  state_->received.clear();
  // The offsets point into the text just cleared; one left at 15 would miss a prompt at the new
  // start. Rules already done stay done.
  for (State::Rule& rule : state_->rules) rule.searchFrom = 0;
}

size_t ScriptedCaller::pendingInput() const {
  return state_->toSend.size();
}

ScreenSnapshot ScriptedCaller::screen() const {
  return ScreenSnapshot(state_->screen);
}

::testing::AssertionResult ScriptedCaller::ScreenShows(std::string_view text) const {
  // One snapshot serves the search and the message, so the text printed is the text searched.
  ScreenSnapshot now = screen();
  if (now.Contains(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the caller's screen does not show \"" << text << "\"; it shows:\n"
         << now.Text();
}
bool ScriptedCaller::dtr() const {
  return state_->dtr;
}
bool ScriptedCaller::rts() const {
  return state_->rts;
}
bool ScriptedCaller::hungUpByDoor() const {
  return state_->hungUpByDoor;
}
bool ScriptedCaller::breakOn() const {
  return state_->breakOn;
}
pc::host::LineSettings ScriptedCaller::settings() const {
  return state_->settings;
}

}  // namespace sim
