// File versions: the PE version resource reader against small images built
// here (good, other languages, truncated, damaged), and the ELF version note
// of this very test program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/VxPlatform.h"
#include "platform/VxVersionReaders.h"
#include "support/VxSandbox.h"

namespace vx {
namespace {

// ---- a tiny PE image builder ----------------------------------------------

void Put16(std::string& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
void Pad4(std::string& b) { b.resize((b.size() + 3) & ~size_t{3}); }

// ASCII (or Latin-1 bytes given as UTF-8 below) to UTF-16LE with the NUL.
std::string Utf16(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out + std::string(2, '\0');
}

// One node of a version resource: length, value length, type, key, value, children.
std::string VersionNode(const std::u16string& key, const std::string& value, bool text,
                        const std::vector<std::string>& children) {
  std::string b(6, '\0');
  b += Utf16(key);
  Pad4(b);
  b += value;
  for (const std::string& c : children) {
    Pad4(b);
    b += c;
  }
  Put16(b, 0, static_cast<uint16_t>(b.size()));
  Put16(b, 2, static_cast<uint16_t>(text ? value.size() / 2 : value.size()));
  Put16(b, 4, text ? 1 : 0);
  return b;
}

struct Table {
  std::u16string key;  // "040904b0"
  std::u16string fileVersion;
};

std::string VersionResource(const std::vector<Table>& tables, uint16_t lang, uint16_t codePage) {
  std::vector<std::string> stringTables;
  for (const Table& t : tables)
    stringTables.push_back(
        VersionNode(t.key, "", false,
                    {VersionNode(u"CompanyName", Utf16(u"Brevant"), true, {}),
                     VersionNode(u"FileVersion", Utf16(t.fileVersion), true, {})}));
  std::string fixed(52, '\0');
  Put32(fixed, 0, 0xFEEF04BD);
  std::string translation(4, '\0');
  Put16(translation, 0, lang);
  Put16(translation, 2, codePage);
  return VersionNode(u"VS_VERSION_INFO", fixed, false,
                     {VersionNode(u"StringFileInfo", "", false, stringTables),
                      VersionNode(u"VarFileInfo", "", false,
                                  {VersionNode(u"Translation", translation, false, {})})});
}

struct PeOptions {
  bool pe32plus = false;
  bool withResources = true;
  uint32_t resourceType = 16;  // RT_VERSION
};

// DOS header, PE header, one ".rsrc" section whose resource tree holds the
// given version resource under type / name 1 / language 0x0409.
std::string BuildPe(const std::string& versionResource, const PeOptions& o = {}) {
  std::string img(0x200, '\0');
  img[0] = 'M';
  img[1] = 'Z';
  Put32(img, 0x3C, 0x40);
  img.replace(0x40, 4, std::string("PE\0\0", 4));
  size_t coff = 0x44, opt = coff + 20;
  uint16_t optSize = o.pe32plus ? 240 : 224;
  Put16(img, coff, o.pe32plus ? 0x8664 : 0x14C);
  Put16(img, coff + 2, 1);
  Put16(img, coff + 16, optSize);
  Put16(img, opt, o.pe32plus ? 0x20B : 0x10B);
  size_t dirs = opt + (o.pe32plus ? 112 : 96);
  Put32(img, opt + (o.pe32plus ? 108 : 92), 16);
  const uint32_t rva = 0x1000, raw = 0x200;
  // Resource section: three directory levels, a data entry, then the data.
  std::string rs(0x58, '\0');
  auto dir = [&](size_t at, uint32_t id, uint32_t target) {
    Put16(rs, at + 14, 1);
    Put32(rs, at + 16, id);
    Put32(rs, at + 20, target);
  };
  dir(0x00, o.resourceType, 0x80000000u | 0x18);
  dir(0x18, 1, 0x80000000u | 0x30);
  dir(0x30, 0x0409, 0x48);
  Put32(rs, 0x48, rva + 0x58);
  Put32(rs, 0x4C, static_cast<uint32_t>(versionResource.size()));
  rs += versionResource;
  Pad4(rs);
  if (o.withResources) {
    Put32(img, dirs + 16, rva);
    Put32(img, dirs + 20, static_cast<uint32_t>(rs.size()));
  }
  size_t sec = opt + optSize;
  img.replace(sec, 5, ".rsrc");
  Put32(img, sec + 8, static_cast<uint32_t>(rs.size()));
  Put32(img, sec + 12, rva);
  Put32(img, sec + 16, static_cast<uint32_t>(rs.size()));
  Put32(img, sec + 20, raw);
  img.resize(raw);
  return img + rs;
}

const std::vector<Table> kOneTable = {{u"040904b0", u"6.0.6470.0 (build 2)"}};

TEST(PeVersion, ReadsTheFileVersionString) {
  struct Case {
    const char* what;
    std::string image;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"PE32", BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0)), "6.0.6470.0 (build 2)"},
      {"PE32+", BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0), {.pe32plus = true}),
       "6.0.6470.0 (build 2)"},
      {"text beyond ASCII",
       BuildPe(VersionResource({{u"0c0a04e4", u"5.1 versi\u00f3n \u20ac"}}, 0x0c0a, 0x04e4)),
       "5.1 versi\xC3\xB3n \xE2\x82\xAC"},
      {"the translation picks the table",
       BuildPe(VersionResource({{u"0c0a04e4", u"9.9"}, {u"040904B0", u"1.2.3.4"}}, 0x0409, 0x04b0)),
       "1.2.3.4"},
      {"unknown translation: first table",
       BuildPe(VersionResource({{u"0c0a04e4", u"9.9"}, {u"040904b0", u"1.2.3.4"}}, 0x0416, 0x04b0)),
       "9.9"},
      {"no string table", BuildPe(VersionResource({}, 0x0409, 0x04b0)), ""},
      {"no resource directory",
       BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0), {.withResources = false}), ""},
      {"resources without a version",
       BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0), {.resourceType = 3}), ""},
      {"not PE", "MZ" + std::string(200, 'x'), ""},
      {"empty", "", ""},
      {"ELF",
       "\x7f"
       "ELF" +
           std::string(100, '\0'),
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadPeFileVersion(c.image), c.expected) << c.what;
}

TEST(PeVersion, TruncatedImagesGiveNothing) {
  std::string good = BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0));
  for (size_t n = 0; n < good.size(); ++n)
    ASSERT_EQ(ReadPeFileVersion(good.substr(0, n)), "") << "cut at " << n;
}

TEST(PeVersion, DamagedBytesNeverCrash) {
  // Each byte of the headers and the resource tree set to 0x00, 0x7F and 0xFF
  // in turn: the reader must stay inside the buffer (checked by the sanitizer
  // build) and give either nothing or some text.
  std::string good = BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0));
  for (size_t i = 0; i < good.size(); ++i)
    for (char v : {'\x00', '\x7F', '\xFF'}) {
      std::string bad = good;
      bad[i] = v;
      std::string version = ReadPeFileVersion(bad);
      EXPECT_LE(version.size(), good.size()) << i;
    }
  // A length field that points far past the end.
  std::string huge = good;
  huge[0x200 + 0x4C] = '\xFF';
  huge[0x200 + 0x4D] = '\xFF';
  EXPECT_EQ(ReadPeFileVersion(huge), "");
}

TEST(PeVersion, PlatformReadsAFileOnDisk) {
  std::string dir = vxtest::MakeTempDir("pe");
  vxtest::WriteFile(dir + "lib.dll", BuildPe(VersionResource(kOneTable, 0x0409, 0x04b0)));
  vxtest::WriteFile(dir + "text.txt", "hello");
  IVxPlatform& p = PosixPlatform();
  EXPECT_EQ(p.FileVersion(dir + "lib.dll"), "6.0.6470.0 (build 2)");
  EXPECT_EQ(p.FileVersion(dir + "text.txt"), "");
  EXPECT_EQ(p.FileVersion(dir + "missing.dll"), "");
  EXPECT_EQ(p.FileVersion(dir), "");
}

TEST(ElfVersion, OurBinaryCarriesItsVersion) {
  IVxPlatform& p = PosixPlatform();
  EXPECT_EQ(p.FileVersion(p.ExecutablePath()), VX_FILE_VERSION);
  std::string self = vxtest::ReadFile(p.ExecutablePath());
  EXPECT_EQ(ReadElfVersionNote(self), VX_FILE_VERSION);
  // A binary without the note (the shell) has no version.
  EXPECT_EQ(p.FileVersion("/bin/sh"), "");
  // Cut copies never crash; a copy without its section table has no version.
  for (size_t n : {size_t{0}, size_t{16}, size_t{64}, self.size() / 2})
    EXPECT_EQ(ReadElfVersionNote(self.substr(0, n)), "") << n;
}

}  // namespace
}  // namespace vx
