#include "pc/dos/dos_devices.h"

#include <filesystem>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

class DosDevicesTest : public DosTest {
 protected:
  bool NothingOnDisk() { return std::filesystem::is_empty(drive.path()); }
};

TEST(DeviceNamed, InEveryDirectoryWithAnyExtension) {
  const struct {
    const char* path;
    std::optional<DosDevice> device;
  } cases[] = {
      {"NUL", DosDevice::kNul},
      {"nul.log", DosDevice::kNul},
      {"C:\\LOGS\\NUL.TXT", DosDevice::kNul},
      {"NUL:", DosDevice::kNul},
      {"C:NUL", DosDevice::kNul},
      {"con", DosDevice::kConsole},
      {"D:/X/CON.", DosDevice::kConsole},
      {"AUX", DosDevice::kRefused},
      {"PRN.DAT", DosDevice::kRefused},
      {"COM1", DosDevice::kRefused},
      {"com4.txt", DosDevice::kRefused},
      {"LPT3", DosDevice::kRefused},
      {"CLOCK$", DosDevice::kRefused},
      {"COM5", std::nullopt},
      {"LPT4", std::nullopt},
      {"NULL", std::nullopt},
      {"CONFIG.SYS", std::nullopt},
      {"C:\\NUL\\FILE.TXT", std::nullopt},
      {"XNUL", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& test : cases) EXPECT_EQ(DeviceNamed(test.path), test.device) << test.path;
}

TEST_F(DosDevicesTest, NulSwallowsWritesAndReadsEmptyWithoutAHostFile) {
  EXPECT_EQ(WriteAll("C:\\NUL", "lost"), kOk);
  EXPECT_EQ(WriteAll("NUL.LOG", "lost"), kOk);
  // As a shared log is written: opened, moved to the end, appended to.
  auto handle = files->Open("C:\\NUL.TXT", static_cast<uint8_t>(kWriteAccess) | kDenyNone);
  ASSERT_TRUE(handle.ok());
  EXPECT_TRUE(files->Seek(handle.value, 0, kFromEnd).ok());
  EXPECT_EQ(files->Write(handle.value, Bytes("line\r\n")).value, 6u);
  EXPECT_EQ(files->Close(handle.value), kOk);
  EXPECT_EQ(ReadAll("nul"), "");
  auto fresh = files->CreateNew("NUL");
  EXPECT_TRUE(fresh.ok()) << "a device always opens, even for a new file";
  files->Close(fresh.value);
  EXPECT_TRUE(NothingOnDisk());
}

TEST_F(DosDevicesTest, ConWritesReachTheConsole) {
  std::string shown;
  files->SetConsoleSink([&](std::string_view bytes) { shown += bytes; });
  EXPECT_EQ(WriteAll("CON", "hello\r\n"), kOk);
  EXPECT_EQ(shown, "hello\r\n");
  EXPECT_EQ(ReadAll("CON"), "");
  EXPECT_TRUE(NothingOnDisk());
}

TEST_F(DosDevicesTest, OtherDevicesAreRefusedAndNoDeviceNameIsAHostFile) {
  for (const char* name : {"AUX", "PRN", "COM1", "LPT2.TXT", "CLOCK$"}) {
    EXPECT_EQ(files->Create(name).error, kAccessDenied) << name;
    EXPECT_EQ(files->Open(name, kReadAccess).error, kAccessDenied) << name;
  }
  // A host file under a device's name is never reached by it.
  std::filesystem::create_directories(Host("LOGS"));
  std::FILE* host = std::fopen(Host("LOGS/NUL").c_str(), "w");
  std::fputs("keep", host);
  std::fclose(host);
  EXPECT_EQ(WriteAll("C:\\LOGS\\NUL", "lost"), kOk);
  EXPECT_EQ(files->Delete("C:\\LOGS\\NUL"), kAccessDenied);
  EXPECT_EQ(files->Rename("C:\\LOGS\\NUL", "C:\\LOGS\\KEPT"), kAccessDenied);
  EXPECT_EQ(std::filesystem::file_size(Host("LOGS/NUL")), 4u);
  EXPECT_FALSE(NothingOnDisk());
}

}  // namespace
}  // namespace pc::dos
