/*
 * Builds whole machines on real host endpoints, such as socket pairs, a listening TCP port and a
 * pseudo-terminal, and checks that the serial ports appear where the configuration puts them.
 * Lines, drives and terminals that the host refuses must make the Machine constructor throw. The
 * last test runs a key from the caller through the UART, the interrupt handler and back out.
 * Descriptors the test keeps for itself stay open as long as the machine needs the other side.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "pc/machine.h"
#include "pc/uart.h"
#include "pc/uart_registers.h"
#include "sim_machine.h"

namespace pc {
namespace {

using namespace uart;

// COM3 has neither base nor IRQ in the file, so the ps2 setting alone decides: 3E8h with IRQ 4
// (bit 10h) without it, 3220h with IRQ 3 (bit 08h) with it.
TEST(MachineSerialLine, PortsSitWhereTheMachineFileAndThePs2SettingPutThem) {
  struct Case {
    bool ps2;
    uint16_t com3Base;
    uint8_t com3IrqBit;
    uint8_t submodel;
  } cases[] = {{false, 0x3E8, 0x10, 0x01}, {true, 0x3220, 0x08, 0x04}};
  for (const Case& c : cases) {
    // The machine gets end 0 of each pair by its number in the file text; the test keeps end 1 and
    // closes only that.
    int one[2], three[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, one), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, three), 0);
    sim::SimOptions options;
    options.machineFile = "[serial]\nCOM1 = fd " + std::to_string(one[0]) +
                          "\nCOM1.uart = 8250B\nCOM3 = fd " + std::to_string(three[0]) +
                          "\n[dos]\nps2 = " + (c.ps2 ? "yes" : "no") + "\n";
    sim::SimMachine sim(options);
    Machine& machine = sim.machine();
    ASSERT_NE(machine.uart(1), nullptr);
    ASSERT_NE(machine.uart(3), nullptr);
    EXPECT_EQ(machine.uart(2), nullptr);
    EXPECT_EQ(machine.uart(1)->type(), UartType::k8250B);

    // The scratch register does nothing but hold its byte, so reading 5Ah back shows that a UART
    // answers at this base.
    machine.io().Out(c.com3Base + kScratch, 0x5A);
    EXPECT_EQ(machine.io().In(c.com3Base + kScratch), 0x5A) << c.ps2;
    machine.io().Out(c.com3Base + kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    // The transmitter is empty, so enabling its interrupt raises a request at once. OUT2 has to be
    // on before that, since it gates the UART's line to the controller. The mask 18h keeps both
    // IRQ 3 and IRQ 4, so a request on the wrong one fails too.
    machine.io().Out(c.com3Base + kInterruptEnable, kIerTransmitEmpty);
    EXPECT_EQ(machine.pic().master().requests() & 0x18, c.com3IrqBit) << c.ps2;

    SystemConfigurationTable table;
    ASSERT_TRUE(machine.biosConfig().GetSystemConfiguration(table));
    // The model byte is FCh in both cases; only the submodel tells the two machines apart.
    EXPECT_EQ(machine.biosConfig().ModelByte(), 0xFC);
    EXPECT_EQ(table.model, 0xFC);
    EXPECT_EQ(table.submodel, c.submodel) << c.ps2;
    close(one[1]);
    close(three[1]);
  }
}

// What the host cannot give stops the machine from being built, with the
// file, the line, the key and the system's reason.
TEST(MachineSerialLine, ALineDriveOrConsoleTheHostCannotGiveIsAnErrorNamingItsLine) {
  sim::TempDirectory directory;
  int taken = -1;
  std::string port;
  {
    // A port some other program listens on.
    taken = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one and getsockname tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t size = sizeof address;
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
    port = std::to_string(ntohs(address.sin_port));
  }
  std::string missing = (directory.path() / "not-there").string();
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"[serial]\n\nCOM1 = tcp-listen 127.0.0.1:" + port + "\n",
       "m.ini:3: COM1: cannot listen on 127.0.0.1:" + port + ": Address already in use"},
      {"[serial]\nCOM2 = pty " + missing + "/com2\n",
       "m.ini:2: COM2: cannot link " + missing + "/com2: No such file or directory"},
      {"[serial]\nCOM2 = tty /nonexistent/ttyS1\n",
       "m.ini:2: COM2: cannot open /nonexistent/ttyS1: No such file or directory"},
      {"[console]\nterminal = " + missing + "/tty\n",
       "m.ini:2: terminal: cannot use " + missing + "/tty: No such file or directory"},
      {"[console]\nterminal = /dev/null\n",
       "m.ini:2: terminal: cannot use /dev/null: Inappropriate ioctl for device"},
      {"[drives]\nC = " + directory.path().string() + "\nD = " + missing + "\n",
       "m.ini:3: D: drive root " + missing + " cannot be used: No such file or directory"},
  };
  for (const Case& c : cases) {
    // The setup is moved into the machine, so each case needs a fresh one.
    MachineSetup setup;
    setup.config = ParseMachineFile(c.file, "m.ini");
    // Headless spares the test a real terminal, yet a terminal named in the file is still checked,
    // as two of the cases show.
    setup.config.consoleMode = ConsoleMode::kHeadless;
    try {
      Machine machine(std::move(setup));
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const MachineFileError& error) {
      // Only the start of the message is compared, up to the length of the wanted text.
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message) << error.what();
    }
  }
  // The socket has to stay open through the whole loop, or its port would be free to listen on.
  close(taken);
}

// On the host clock a typed key reaches the handler from Idle and the echo
// leaves on the THR write, without waiting for the next pass.
TEST(MachineSerialLine, HostClockEchoesTheCallersKeyThroughThePty) {
  sim::TempDirectory links;
  std::string link = (links.path() / "com1").string();
  MachineSetup setup;
  setup.config.drives['C'] = links.path().string();
  setup.config.consoleMode = ConsoleMode::kHeadless;
  setup.config.serial.push_back({1, "pty " + link, UartType::k16550A, {}, {}});
  Machine machine(std::move(setup));
  IoBus& io = machine.io();
  // The outer loop runs until the IIR reports nothing pending, and the inner one empties the
  // receiver, writing each byte straight back. The EOI comes last, when the UART has nothing more
  // to ask for.
  machine.cpu().SetVector(0x0C, [&] {
    while (!(io.In(0x3FA) & 0x01)) {
      while (io.In(0x3FD) & kLsrDataReady) io.Out(0x3F8, io.In(0x3F8));
    }
    io.Out(0x20, 0x20);
  });
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int caller = open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(caller, 0);
  io.Out(0x3FA, 0xC1);
  io.Out(0x3FC, kMcrDtr | kMcrRts | kMcrOut2);  // opening the port answers the caller
  io.Out(0x3F9, kIerReceived);
  io.Out(0x21, io.In(0x21) & ~0x10);
  EXPECT_EQ(io.In(0x3FE) & kMsrDcd, kMsrDcd);

  ASSERT_EQ(write(caller, "k", 1), 1);
  std::string echo;
  // The key comes through the host's terminal layer in its own time, so the test allows up to 100
  // passes and stops at the first echo.
  for (int pass = 0; pass < 100 && echo.empty(); ++pass) {
    machine.Idle();
    char byte;
    pollfd one{caller, POLLIN, 0};
    // Polling with no timeout comes first, so the read cannot block while there is no echo.
    if (poll(&one, 1, 0) > 0 && read(caller, &byte, 1) == 1) echo += byte;
  }
  EXPECT_EQ(echo, "k");
  close(caller);
}

}  // namespace
}  // namespace pc
