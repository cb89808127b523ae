/*
 * Checks the archive writer and ReadTar in memory, without touching files. Member and Archive
 * build the input; the tests then read it back, compare header bytes at fixed offsets, or damage a
 * good archive and look for the right message. The header test uses its own offsets and sum, so it
 * can catch an error that writer and reader share.
 */
#include "tools/backup/tar_archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor {
namespace {

TarMember Member(std::string name, std::string content, char type = kTarRegularFile, std::string link = "") {
  TarMember member;
  member.name = std::move(name);
  member.content = std::move(content);
  member.type = type;
  member.link = std::move(link);
  return member;
}

std::string Archive(const std::vector<TarMember>& members) {
  std::string archive;
  for (const TarMember& member : members) archive += TarMemberBytes(member);
  return archive + TarEnd();
}

TEST(TarArchive, MembersComeBackAsWrittenWhateverTheirSize) {
  std::vector<TarMember> members;
  // The sizes lie around the block edge: 0 adds no content block, 511 is padded by one byte, 512
  // by none and 513 by 511. The archive comes to 6 headers, 11 content blocks and 2 end blocks.
  for (std::size_t size : {0, 1, 511, 512, 513, 3000}) {
    TarMember member = Member("F" + std::to_string(size) + ".DAT", std::string(size, '\0'));
    member.mode = 0640;
    member.modified = 1766400000;
    for (std::size_t i = 0; i < size; ++i) member.content[i] = static_cast<char>(i * 7);
    members.push_back(member);
  }
  const std::string archive = Archive(members);
  EXPECT_EQ(archive.size() % kTarBlock, 0u);
  const std::vector<TarMember> read = ReadTar(archive);
  ASSERT_EQ(read.size(), members.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, members[i].name);
    EXPECT_EQ(read[i].content, members[i].content) << read[i].name;
    EXPECT_EQ(read[i].type, kTarRegularFile);
    EXPECT_EQ(read[i].mode, 0640);
    EXPECT_EQ(read[i].modified, 1766400000);
  }
}

// The fields every tar reads: name, octal mode and size, the checksum as
// six octal digits, NUL and blank, the ustar mark and version.
TEST(TarArchive, HeaderIsPlainUstar) {
  TarMember member = Member("Qd1.Mas", "abc");
  member.modified = 8;
  const std::string header = TarMemberBytes(member).substr(0, kTarBlock);
  EXPECT_EQ(header.substr(0, 8), std::string("Qd1.Mas\0", 8));
  EXPECT_EQ(header.substr(100, 8), std::string("0000660\0", 8));
  EXPECT_EQ(header.substr(124, 12), std::string("00000000003\0", 12));
  EXPECT_EQ(header.substr(136, 12), std::string("00000000010\0", 12));
  EXPECT_EQ(header[156], '0');
  // The literal is split because "\000" would be read as a single octal escape.
  EXPECT_EQ(header.substr(257, 8), std::string("ustar\0" "00", 8));
  unsigned sum = 8 * ' ';
  for (std::size_t i = 0; i < kTarBlock; ++i)
    if (i < 148 || i >= 156) sum += static_cast<unsigned char>(header[i]);
  char expected[9];
  std::snprintf(expected, sizeof expected, "%06o", sum);
  EXPECT_EQ(header.substr(148, 8), std::string(expected, 6) + std::string("\0 ", 2));
}

TEST(TarArchive, LinksAndDirectoriesAreReadAsTheyAreAndCarryNoBytes) {
  const std::string archive =
      Archive({Member("x", "", kTarSymbolicLink, "/etc/passwd"), Member("d", "", '5'), Member("Qd1.Mas", "table")});
  // The link and the directory have no content block, so a wrong step after either header would
  // spoil the third member.
  const std::vector<TarMember> read = ReadTar(archive);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].type, kTarSymbolicLink);
  EXPECT_EQ(read[0].link, "/etc/passwd");
  EXPECT_EQ(read[1].type, '5');
  EXPECT_EQ(read[2].content, "table");
}

TEST(TarArchive, ADamagedArchiveIsNamedNeverGuessed) {
  // A's header is at 0 and its 600 bytes are padded to 1024, so B's header is at 1536, its content
  // at 2048 and the end blocks run from 2560 to 3584. A cut at 900 leaves 388 of the 600 bytes;
  // dropping the last 1024 leaves nothing where the next header is due.
  const std::string good = Archive({Member("A.DAT", std::string(600, 'a')), Member("B.DAT", "b")});
  struct Case {
    const char* what;
    std::function<std::string()> damage;
    const char* says;
  } cases[] = {
      {"a header byte flipped", [&] { std::string a = good; a[3] ^= 0x20; return a; }, "checksum is wrong"},
      {"the second header flipped", [&] { std::string a = good; a[1536 + 1] ^= 1; return a; },
       "the header at byte 1536"},
      {"cut inside a member", [&] { return good.substr(0, 900); }, "runs past the end"},
      {"no end blocks", [&] { return good.substr(0, good.size() - 1024); }, "without its end blocks"},
      {"empty", [] { return std::string(); }, "without its end blocks"},
      {"not a tar at all", [] { return std::string(2048, 'x'); }, "checksum"},
  };
  for (const Case& c : cases) {
    // Only TarDamaged is caught, so an exception of another kind fails the test too.
    try {
      ReadTar(c.damage());
      ADD_FAILURE() << c.what << ": read";
    } catch (const TarDamaged& damaged) {
      EXPECT_NE(std::string(damaged.what()).find(c.says), std::string::npos) << c.what << ": " << damaged.what();
    }
  }
}

TEST(TarArchive, ANameTooLongForTheHeaderIsRefused) {
  // One byte more than the name field holds; 100 would still fit, without a NUL.
  EXPECT_THROW(TarMemberBytes(Member(std::string(101, 'n'), "")), Error);
  EXPECT_THROW(TarMemberBytes(Member("", "")), Error);
}

}  // namespace
}  // namespace qor
