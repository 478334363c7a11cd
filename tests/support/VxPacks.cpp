/*
 * Builds update packs by writing files into a fresh sandbox folder and archiving it with an
 * outside tool or the zip component, and alters finished archives: rewriting their central
 * directory as Windows writes it, flipping data bytes, or adding an entry that leaves its folder.
 * A failed tool run fails the calling test through its assertion.
 */
#include "support/VxPacks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "common/VxZip.h"
#include "support/VxSandbox.h"
#include "support/VxZipKit.h"

namespace vxtest {

const char* MakerName(TPackMaker maker) {
  switch (maker) {
    case TPackMaker::InfoZip:
      return "zip -P";
    case TPackMaker::PackBuilder:
      return "mkpack.sh";
    case TPackMaker::SevenZip:
      return "7z a -tzip -p";
    default:
      return "zip component";
  }
}

std::string InfoIni(const std::string& version, const std::string& required,
                    const std::vector<std::string>& script) {
  std::string text = "[Info]\r\nVersion=" + version + "\r\n";
  if (!required.empty()) text += "RequiresVersion=" + required + "\r\n";
  text += "ReleaseDate=15/01/2025\r\n[Script]\r\n";
  for (const std::string& line : script) text += line + "\r\n";
  return text;
}

namespace {

// A fresh folder holding files under folder; out is made ready to be written.
std::string Stage(const std::string& hint, const std::string& out, const TPackFiles& files,
                  const std::string& folder = "") {
  const std::string staging = MakeTempDir(hint);
  for (const auto& [path, content] : files) WriteFile(staging + folder + path, content);
  // The old archive is removed because zip and 7z a would add to an existing one instead of
  // replacing it.
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  std::filesystem::remove(out);
  return staging;
}

}  // namespace

void MakePack(const std::string& out, const TPackFiles& files, const std::string& password,
              TPackMaker maker) {
  const std::string staging = Stage("pack", out, files);
  RunResult r;
  switch (maker) {
    case TPackMaker::InfoZip:
      // Paths and password reach the script as $1..$3 after the "sh" that fills $0, so their text
      // needs no quoting; zipping "." from inside staging keeps entry names relative.
      r = RunProgram("/bin/sh", {"-c", "cd \"$1\" && zip -q -r -P \"$2\" \"$3\" .", "sh", staging,
                                 password, out});
      break;
    case TPackMaker::PackBuilder: {
      // The information file comes from outside the folder, as the company keeps it.
      const std::string info = MakeTempDir("info") + "Info.ini";
      auto it = files.find("Info.ini");
      // With no Info.ini in files, an empty one is passed.
      WriteFile(info, it == files.end() ? "" : it->second);
      std::filesystem::remove(staging + "Info.ini");
      r = RunProgram(ToolPath("mkpack.sh"), {"--password", password, staging, info, out});
      break;
    }
    case TPackMaker::SevenZip:
      r = RunProgram("/bin/sh", {"-c", "cd \"$1\" && 7z a -bd -y -tzip -p\"$2\" \"$3\" .", "sh",
                                 staging, password, out});
      break;
    case TPackMaker::Component: {
      vx::TVxZip zip;
      SetUpZip(zip, out, staging, password);
      r.exitCode = zip.Zip();
      r.err = zip.LastErrorText();
      break;
    }
  }
  ASSERT_EQ(r.exitCode, 0) << MakerName(maker) << ": " << r.out << r.err;
}

void MakePack7z(const std::string& out, const TPackFiles& files, const std::string& password,
                const std::string& folder) {
  const std::string staging = Stage("pack7z", out, files, folder);
  // No shell runs, so 7z expands "*" itself, relative to staging; -mem=AES256 asks for AES-256
  // entries.
  const RunResult r =
      RunProgram("/usr/bin/7z", {"a", "-tzip", "-bd", "-p" + password, "-mem=AES256", out, "*"}, {},
                 "", staging);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

void MadeOnWindows(const std::string& path) {
  std::string bytes = ReadFile(path);
  auto u16 = [&](size_t at) {
    return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8;
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos) << path;
  // In the ZIP format, offset 16 of the end record holds where the central directory starts and
  // offset 10 how many entries it has.
  size_t at = u32(end + 16);
  for (size_t n = u16(end + 10); n > 0; --n) {
    ASSERT_EQ(bytes.compare(at, 4, std::string("PK\x01\x02", 4)), 0) << path;
    const size_t nameLength = u16(at + 28);
    // A central header is 46 bytes before its name, so the name's last character sits at 46 +
    // nameLength - 1; a trailing slash marks a folder.
    const bool folder = bytes[at + 46 + nameLength - 1] == '/';
    bytes[at + 5] = 0;  // host: MS-DOS / FAT
    const char attributes[4] = {char(folder ? 0x10 : 0x20), 0, 0, 0};
    // The external attributes at offset 38 get only the DOS byte, e.g. 0x10 for "Server/" and 0x20
    // for "Server/prog", clearing any Unix mode.
    bytes.replace(at + 38, 4, attributes, 4);
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  WriteFile(path, bytes);
}

void MakeClimbingPack(const std::string& out, const std::string& name) {
  // Python writes the entry name as given, so "../" + name reaches the archive; argv[1] is out,
  // argv[2] is name.
  const RunResult r = RunProgram("/usr/bin/python3",
                                 {"-c",
                                  "import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    z.writestr('Info.ini', '[Info]\\r\\nVersion=05.11\\r\\n')\n"
                                  "    z.writestr('../' + sys.argv[2], 'fuera')\n",
                                  out, name});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

void Damage(const std::string& path) {
  std::string bytes = ReadFile(path);
  // Example: a 6000-byte archive has bytes 2000 to 2063 inverted; the size check keeps that window
  // inside the file.
  ASSERT_GT(bytes.size(), 4000u);
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) bytes[i] = char(~bytes[i]);
  WriteFile(path, bytes);
}

std::string Noise(size_t size, unsigned seed) {
  std::string text(size, ' ');
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : text) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // Each character is one of the 90 from '!' to 'z', spread so that deflate finds little to
    // shrink.
    c = char('!' + x % 90);
  }
  return text;
}

}  // namespace vxtest
