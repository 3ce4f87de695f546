// Datafile checks: a file is followed as Allegro's loader reads it, so that every file the check
// passes loads and draws safely and every other is refused, naming the object that is wrong; the
// objects the code reads must have the kind, depth and size it reads them as.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datafile_bytes.h"
#include "datafile_check.h"
#include "headless_fixture.h"

namespace {

// Appends the four bytes from highest to lowest, the order in which Allegro's pack_mgetl reads a
// long. The cast keeps the low eight bits after each shift, so 0x00000102 becomes 0, 0, 1, 2. A
// negative size can be written by passing its two's complement pattern, since the value is
// unsigned.
void PutLong(std::vector<uint8_t> &bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

// Big-endian like PutLong. Values from 0x8000 up stand for negative numbers wherever the reader
// takes a signed word, as with the bits of a stereo sample.
void PutWord(std::vector<uint8_t> &bytes, uint16_t value) {
  bytes.push_back(uint8_t(value >> 8));
  bytes.push_back(uint8_t(value));
}

// An unpacked datafile: a named 4x2 8-bit bitmap and a palette. The bitmap's
// type is at byte 23, its two sizes at 27 and 31, depth, width and height at 35, 37, 39.
std::vector<uint8_t> SmallDatafile() {
  // The tests below patch this layout by absolute offset, so a change in the length of the name or
  // of the pixels moves their offsets. The name's length is at 16, the name fills 20 to 22, the
  // pixels end at 49 where the palette's type begins, the palette's unpacked size is at 57 and the
  // whole is 1085 bytes.
  std::vector<uint8_t> bytes;
  PutLong(bytes, DAT_MAGIC);
  PutLong(bytes, 2);
  // A property comes before the object it belongs to, and the type long that follows it tells
  // where the properties stop. The property's length counts the name's three characters with no
  // terminating zero.
  PutLong(bytes, DAT_PROPERTY);
  PutLong(bytes, DAT_NAME);
  PutLong(bytes, 3);
  bytes.insert(bytes.end(), {'P', 'I', 'C'});
  PutLong(bytes, DAT_BITMAP);
  // Stored size, then unpacked size: three header words of two bytes and 4 * 2 pixels give 14.
  // Equal positive sizes mark contents stored without compression.
  PutLong(bytes, 6 + 8);
  PutLong(bytes, 6 + 8);
  PutWord(bytes, 8);
  PutWord(bytes, 4);
  PutWord(bytes, 2);
  for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(i));
  PutLong(bytes, DAT_PALETTE);
  // The palette has 256 entries of four bytes, which makes 1024. It has no name, so messages about
  // it say just "object 1".
  PutLong(bytes, 1024);
  PutLong(bytes, 1024);
  bytes.insert(bytes.end(), 1024, 7);
  return bytes;
}

// Returns the check's message, which is empty when the bytes pass. The bytes must begin at the
// datafile magic, so callers holding a file as written to disk drop its four-byte packfile magic
// first.
std::string Problem(const std::vector<uint8_t> &bytes) {
  return DatafileProblem(bytes.data(), bytes.size());
}

TEST(DatafileProblem, EveryCutOfAGoodFileIsRefusedNamingWhereItEnds) {
  std::vector<uint8_t> bytes = SmallDatafile();
  // The undamaged bytes have to pass first, or the refusals in the loop could come from some fault
  // other than the cut.
  EXPECT_EQ(Problem(bytes), "");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // Passes the same buffer with a shorter length, so the check sees a file that ends at the cut.
    // The full length is left out of the loop because it is the good file.
    std::string problem = DatafileProblem(bytes.data(), cut);
    ASSERT_NE(problem, "") << cut;
    // Past the object count, every refusal names the object the file ends in.
    if (cut >= 8) {
      // Object 0 takes the bytes up to 49, so a cut at 48 lacks its last pixel and names object 0,
      // while a cut at 49 leaves it whole and names object 1, whose header is then absent. A
      // result of 0 from rfind with position 0 means that the message starts with the prefix.
      EXPECT_EQ(problem.rfind(cut < 49 ? "object 0" : "object 1", 0), 0u) << cut << ": " << problem;
    }
  }
}

TEST(DatafileProblem, HeadersClaimingWhatTheLoaderCannotReadAreRefusedNamingTheObject) {
  // Each case overwrites bytes of the small datafile at one offset and gives the exact message.
  // The numbers follow from its 1085 bytes: a property's contents start at 20, leaving 1065, and
  // the bitmap's contents start at 35, leaving 1050. Read as a font, the bitmap's depth word 8
  // becomes a glyph height, so 224 * 8 = 1792 bytes are needed while 14 - 2 = 12 follow that word.
  const struct {
    const char *what;
    size_t at;
    std::vector<uint8_t> value;
    const char *problem;
  } cases[] = {
      {"wrong magic", 0, {'A', 'L', 'L', '?'}, "is not an Allegro datafile"},
      {"absurd object count", 4, {0x7f, 0xff, 0xff, 0xff}, "object 2: the file ends before it"},
      {"negative object count", 4, {0xff, 0xff, 0xff, 0xff}, "announces -1 objects"},
      {"property longer than the file",
       16,
       {0x00, 0xff, 0xff, 0xff},
       "object 0 has a property of 16777215 bytes, with 1065 left in the file"},
      {"negative property size",
       16,
       {0xff, 0xff, 0xff, 0xfd},
       "object 0 has a property of -3 bytes, with 1065 left in the file"},
      {"end marker as an object",
       23,
       {0xff, 0xff, 0xff, 0xff},
       "object 0 (PIC) has the end marker as its type, which nothing loads"},
      {"a bitmap's contents read as a font",
       23,
       {'F', 'O', 'N', 'T'},
       "object 0 (PIC) is an old font of 224 glyphs 8 rows high, which needs 1792 bytes; it "
       "holds 12 bytes"},
      {"stored size that disagrees",
       27,
       {0x00, 0x00, 0x00, 0x0f},
       "object 0 (PIC) is stored as 15 bytes, but its data takes 14"},
      {"unpacked size past the file",
       31,
       {0x00, 0x01, 0x00, 0x00},
       "object 0 (PIC) holds 65536 bytes, with 1050 left in the file"},
      {"unknown depth",
       35,
       {0x00, 0x0c},
       "object 0 (PIC) is a bitmap of depth 12, which Allegro's loader does not read"},
      {"bitmap larger than its contents",
       37,
       {0x01, 0x00},
       "object 0 (PIC) holds 8 bytes of pixels; a 256x2 bitmap of depth 8 needs 512"},
      {"palette past the file",
       57,
       {0x00, 0x00, 0x04, 0x01},
       "object 1 holds 1025 bytes, with 1024 left in the file"},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = SmallDatafile();
    // Overwrites in place and inserts nothing, so the length of the file stays the same and the
    // byte counts in the expected messages hold. The largest offset, 57, still leaves room for
    // four bytes.
    std::copy(c.value.begin(), c.value.end(), bytes.begin() + long(c.at));
    EXPECT_EQ(Problem(bytes), c.problem) << c.what;
  }
}

TEST(DatafileProblem, NamesLongerThanAllegroReadsAreRefused) {
  std::vector<uint8_t> bytes;
  PutLong(bytes, DAT_MAGIC);
  PutLong(bytes, 1);
  PutLong(bytes, DAT_PROPERTY);
  PutLong(bytes, DAT_NAME);
  // One byte over the limit of 511. The 512 bytes really are present, so the refusal comes from
  // the limit and not from the end of the file.
  PutLong(bytes, 512);
  bytes.insert(bytes.end(), 512, 'N');
  PutLong(bytes, DAT_DATA);
  PutLong(bytes, 1);
  PutLong(bytes, 1);
  bytes.push_back(0);
  EXPECT_EQ(Problem(bytes), "object 0 has a name of 512 bytes, longer than Allegro reads (511)");
  // A name of 511 bytes is read whole, and names the object in messages.
  PutLongAt(bytes, 16, 511);
  // Drops one byte of the name to match the length just lowered to 511. Without this the loader
  // would take the last N for the first byte of the object's type.
  bytes.erase(bytes.begin() + 20);
  EXPECT_EQ(Problem(bytes), "");
  // With the name one byte shorter, the type is at 20 + 511 = 531, the stored size at 535 and the
  // unpacked size at 539. Asking for 2 bytes where 1 is left forces a message, which then has to
  // carry the name; its first 16 characters are "object 0 (" and six letters.
  PutLongAt(bytes, 539, 2);
  EXPECT_EQ(Problem(bytes).substr(0, 16), "object 0 (NNNNNN");
}

TEST(DatafileProblem, RleRunsMustFillEachRowAndEndIt) {
  // One 8-bit RLE sprite of 4x2: rows "2 solid, skip 2" and "skip 4".
  auto sprite = [](std::vector<uint8_t> runs) {
    std::vector<uint8_t> bytes;
    PutLong(bytes, DAT_MAGIC);
    PutLong(bytes, 1);
    PutLong(bytes, DAT_RLE_SPRITE);
    PutLong(bytes, uint32_t(10 + runs.size()));
    PutLong(bytes, uint32_t(10 + runs.size()));
    PutWord(bytes, 8);
    PutWord(bytes, 4);
    PutWord(bytes, 2);
    PutLong(bytes, uint32_t(runs.size()));
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    return bytes;
  };
  // In 8-bit runs a positive byte n is followed by n pixels, a negative one skips that many and
  // zero ends the row. In the good case 2, 5, 6 draws two pixels, 0xfe is -2 and completes the
  // four, and 0 ends row 0; then 0xfc, which is -4, fills row 1. With 0xff, or -1, row 0 stops at
  // 3 of 4. The byte 0x7f announces 127 pixels where one byte is left, so the runs end before the
  // width is tested.
  const struct {
    std::vector<uint8_t> runs;
    const char *problem;
  } cases[] = {
      {{2, 5, 6, 0xfe, 0, 0xfc, 0}, ""},
      {{2, 5, 6, 0xff, 0, 0xfc, 0}, "object 0 has runs covering 3 of its 4 pixels in row 0"},
      {{5, 5, 6, 7, 8, 9, 0, 0xfc, 0}, "object 0 has runs past its width of 4 in row 0"},
      {{2, 5, 6, 0xfe, 0, 0x7f, 0}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0, 0xf0, 0}, "object 0 has runs past its width of 4 in row 1"},
      {{2, 5, 6, 0xfe, 0, 0x03, 1}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0, 0xfc}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0}, "object 0 has runs that end in row 1"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Problem(sprite(c.runs)), c.problem);
  }
}

// Object contents as the loaders read them: big-endian words and longs (`w`, `l`), little-endian
// longs (`il`, truecolour runs) and plain bytes.
struct Contents {
  std::vector<uint8_t> bytes;
  Contents &w(uint16_t value) {
    PutWord(bytes, value);
    return *this;
  }
  Contents &l(uint32_t value) {
    PutLong(bytes, value);
    return *this;
  }
  // Writes the lowest byte first, the reverse of PutLong. A skip of one pixel goes in as
  // uint32_t(-1), four bytes of 0xff.
  Contents &il(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    return *this;
  }
  Contents &b(std::vector<uint8_t> values) {
    bytes.insert(bytes.end(), values.begin(), values.end());
    return *this;
  }
  // Fills in bytes whose values the case doesn't depend on, such as pixels and sample data. Where
  // zeros carry meaning, as for the empty tracks of a MIDI object, the caller passes 0.
  Contents &n(size_t count, uint8_t value = 0x5a) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
};

// A datafile of one object of `type`, stored as it is.
std::vector<uint8_t> OneObject(uint32_t type, const std::vector<uint8_t> &contents) {
  std::vector<uint8_t> bytes;
  PutLong(bytes, DAT_MAGIC);
  PutLong(bytes, 1);
  PutLong(bytes, type);
  PutLong(bytes, uint32_t(contents.size()));
  PutLong(bytes, uint32_t(contents.size()));
  bytes.insert(bytes.end(), contents.begin(), contents.end());
  return bytes;
}

// Fonts, samples, MIDI, compiled sprites and truecolour RLE sprites, each small and whole, then
// damaged: cut short, counts larger than the object, sizes that overflow.
struct KindCase {
  const char *what;
  uint32_t type;
  Contents contents;
  // The whole expected message, or empty when the object has to pass. The cutting loop in the test
  // also uses the empty value to pick out the whole objects.
  std::string problem;
};

std::vector<KindCase> KindCases() {
  // Truecolour runs end a row with the mask colour, not with zero as 8-bit runs do. The 24-bit
  // case uses this value too, as both depths have the same mask colour.
  constexpr uint32_t kEol = MASK_COLOR_32;
  // Sizes are chosen to fit exactly. A mono glyph 3 wide and 2 high takes one byte a row, so 2;
  // one 9 wide needs two bytes a row; 200x200 needs 25 * 200 = 5000. A colour pixel of depth 32 is
  // stored as 3 bytes, so 1x2 takes 6. For overflow, 4294967295 stereo 16-bit samples of 4 bytes
  // come to 17179869180, which does not fit in 32 bits, and characters 0 to 0x7fffffff number one
  // more than a signed int holds.
  return {
      // Fonts: ranges of mono glyphs (rows padded to bytes) or of colour glyph bitmaps.
      {"mono ranges", DAT_FONT,
       Contents()
           .w(0)
           .w(2)
           .b({1})
           .l(32)
           .l(33)
           .w(3)
           .w(2)
           .n(2)
           .w(9)
           .w(1)
           .n(2)
           .b({255})
           .l(65)
           .l(65)
           .w(8)
           .w(1)
           .n(1),
       ""},
      {"8-bit colour range", DAT_FONT,
       Contents().w(0).w(1).b({0}).l(48).l(49).w(2).w(2).n(4).w(1).w(1).n(1), ""},
      {"colour ranges of 16 and 32 bits", DAT_FONT,
       Contents().w(0).w(2).b({16}).l(48).l(48).w(2).w(1).n(4).b({32}).l(50).l(50).w(1).w(2).n(6),
       ""},
      {"old fixed font", DAT_FONT, Contents().w(2).n(448), ""},
      {"old proportional font", DAT_FONT, Contents().w(0xffff).w(2).w(3).n(6).w(1).w(1).n(1), ""},
      {"no font header", DAT_FONT, Contents().b({0}), "object 0 ends inside its font header"},
      {"no ranges", DAT_FONT, Contents().w(0).w(0), "object 0 is a font of no ranges"},
      {"more ranges than there are", DAT_FONT,
       Contents().w(0).w(3).b({1}).l(32).l(32).w(1).w(1).n(1),
       "object 0 ends inside the header of range 1"},
      {"mono and colour mixed", DAT_FONT,
       Contents().w(0).w(2).b({1}).l(32).l(32).w(1).w(1).n(1).b({0}).l(33).l(33).w(1).w(1).n(1),
       "object 0 mixes mono and colour glyphs at range 1"},
      {"colour depth the loader does not read", DAT_FONT,
       Contents().w(0).w(1).b({12}).l(32).l(32).w(1).w(1).n(2),
       "object 0 has range 0 of depth 12, which Allegro's loader does not read"},
      {"range of more glyphs than the object holds", DAT_FONT,
       Contents().w(0).w(1).b({1}).l(0).l(0x7ffffffe).w(1).w(1).n(1),
       "object 0 has range 0 of characters 0 to 2147483646, more glyphs than the 5 bytes left can "
       "hold"},
      {"range whose end overflows", DAT_FONT,
       Contents().w(0).w(1).b({1}).l(0).l(0x7fffffff).w(1).w(1).n(1),
       "object 0 has range 0 of characters 0 to 2147483647, more glyphs than the 5 bytes left can "
       "hold"},
      {"range backwards", DAT_FONT, Contents().w(0).w(1).b({0}).l(40).l(30).w(1).w(1).n(1),
       "object 0 has range 0 of characters 40 to 30, more glyphs than the 5 bytes left can hold"},
      {"mono glyph larger than the object", DAT_FONT,
       Contents().w(0).w(1).b({1}).l(32).l(32).w(200).w(200).n(2),
       "object 0 has the glyph of character 32 of 200x200, which needs 5000 bytes, with 2 bytes "
       "left"},
      {"colour glyph cut", DAT_FONT, Contents().w(0).w(1).b({16}).l(65).l(66).w(2).w(2).n(8).w(2),
       "object 0 ends inside the glyph of character 66"},
      {"old fixed font cut", DAT_FONT, Contents().w(2).n(447),
       "object 0 is an old font of 224 glyphs 2 rows high, which needs 448 bytes; it holds 447 "
       "bytes"},
      {"old proportional glyph cut", DAT_FONT, Contents().w(0xffff).w(2).w(3).n(6).w(4).w(4).n(3),
       "object 0 has glyph 1 of 4x4, which needs 16 bytes, with 3 bytes left"},
      // Samples: bits (negative for stereo), frequency, length, then the data.
      {"8-bit mono sample", DAT_SAMPLE, Contents().w(8).w(22050).l(3).n(3), ""},
      {"16-bit stereo sample", DAT_SAMPLE, Contents().w(uint16_t(-16)).w(44100).l(2).n(8), ""},
      {"sample header cut", DAT_SAMPLE, Contents().w(8).w(22050).w(0),
       "object 0 ends inside its sample header"},
      {"sample of 12 bits", DAT_SAMPLE, Contents().w(12).w(8000).l(1).n(2),
       "object 0 is a sample of 12 bits, which Allegro reads as 16"},
      {"sample longer than its data", DAT_SAMPLE, Contents().w(uint16_t(-16)).w(44100).l(3).n(8),
       "object 0 is a sample of 3 stereo 16-bit samples, which needs 12 bytes; it holds 8 bytes"},
      {"sample length whose size overflows", DAT_SAMPLE,
       Contents().w(uint16_t(-16)).w(44100).l(0xffffffff).n(8),
       "object 0 is a sample of 4294967295 stereo 16-bit samples, which needs 17179869180 bytes; "
       "it "
       "holds 8 bytes"},
      // MIDI: divisions, then 32 tracks each with a length.
      {"MIDI", DAT_MIDI, Contents().w(96).l(4).b({0, 0xff, 0x2f, 0}).n(31 * 4, 0), ""},
      {"MIDI of too few tracks", DAT_MIDI, Contents().w(96).n(10 * 4, 0),
       "object 0 ends before the length of track 10"},
      {"MIDI track longer than the object", DAT_MIDI, Contents().w(96).l(200).n(4).n(31 * 4, 0),
       "object 0 has track 0 of 200 bytes, with 128 bytes left"},
      {"MIDI track of a negative length", DAT_MIDI,
       Contents().w(96).n(5 * 4, 0).l(0x80000000).n(26 * 4, 0),
       "object 0 has track 5 of -2147483648 bytes, with 104 bytes left"},
      // Compiled sprites are bitmaps that the loader compiles.
      {"32-bit compiled sprite", DAT_C_SPRITE, Contents().w(32).w(2).w(2).n(12), ""},
      {"8-bit mode-X compiled sprite", DAT_XC_SPRITE, Contents().w(8).w(2).w(2).n(4), ""},
      {"compiled sprite short of pixels", DAT_C_SPRITE, Contents().w(32).w(2).w(2).n(11),
       "object 0 holds 11 bytes of pixels; a 2x2 bitmap of depth 32 needs 12"},
      // Truecolour RLE sprites of 3x1: two solid pixels of red, green, blue (and alpha at -32),
      // a skip of one, the end of the row; five longs in memory.
      {"32-bit RLE sprite", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(20).il(2).n(6).il(uint32_t(-1)).il(kEol), ""},
      {"32-bit RLE sprite with alpha", DAT_RLE_SPRITE,
       Contents().w(uint16_t(-32)).w(3).w(1).l(20).il(2).n(8).il(uint32_t(-1)).il(kEol), ""},
      {"24-bit RLE sprite", DAT_RLE_SPRITE,
       Contents().w(24).w(3).w(1).l(20).il(2).n(6).il(uint32_t(-1)).il(kEol), ""},
      {"RLE size larger than its runs", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(0x7ffffff0).il(2).n(6).il(uint32_t(-1)).il(kEol),
       "object 0 announces 2147483632 bytes of runs, but its rows take 20"},
      {"RLE size smaller than its runs", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(16).il(2).n(6).il(uint32_t(-1)).il(kEol),
       "object 0 announces 16 bytes of runs, but its rows take 20"},
      {"RLE run larger than the object", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(20).il(0x7fffffff).n(6).il(uint32_t(-1)).il(kEol),
       "object 0 has runs that end in row 0"},
      {"RLE skip past the width", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(20).il(2).n(6).il(0x80000000).il(kEol),
       "object 0 has runs past its width of 3 in row 0"},
      {"RLE row without its end", DAT_RLE_SPRITE,
       Contents().w(32).w(3).w(1).l(20).il(2).n(6).il(uint32_t(-1)),
       "object 0 has runs that end in row 0"},
      {"RLE sprite of depth 12", DAT_RLE_SPRITE, Contents().w(12).w(3).w(1).l(0),
       "object 0 is an RLE sprite of depth 12, which Allegro's loader does not read"},
  };
}

TEST(DatafileProblem, FontsSamplesMidiAndTruecolourSpritesAreFollowedAsTheirLoadersReadThem) {
  for (const KindCase &c : KindCases()) {
    // Compares the full message, so the numbers in it are tested along with the refusal. The
    // case's name is printed on failure because many messages look alike.
    EXPECT_EQ(Problem(OneObject(c.type, c.contents.bytes)), c.problem) << c.what;
    // Every whole object but the old proportional font, which is read up to its end, needs all of
    // its bytes.
    if (!c.problem.empty() || c.contents.bytes[0] == 0xff) continue;
    // Starts at zero, so empty contents are tried too, and stops one byte short of the whole.
    // OneObject writes the shortened length into the header each time, which leaves the kind's own
    // reader to notice what is lacking.
    for (size_t cut = 0; cut < c.contents.bytes.size(); ++cut) {
      std::vector<uint8_t> contents(c.contents.bytes.begin(), c.contents.bytes.begin() + long(cut));
      EXPECT_EQ(Problem(OneObject(c.type, contents)).rfind("object 0 ", 0), 0u) << c.what << cut;
    }
  }
}

// Files written through Allegro's own packfile calls, as its grabber and dat tool write them.
class DatafileFromAllegro : public HeadlessTest {
 protected:
  // A datafile of one 16-bit RLE sprite, one 8-bit RLE sprite, one 8-bit bitmap and a nested
  // datafile holding a named bitmap and a palette, each compressed on its own when `compress`
  // is set.
  std::vector<uint8_t> Write(bool compress) {
    std::string path = Folder() + "/objects.dat";
    // This mode writes the packfile magic but leaves the stream itself unpacked, so compression is
    // decided chunk by chunk and object headers stay readable at fixed places in the file.
    PACKFILE *file = pack_fopen(path.c_str(), F_WRITE_NOPACK);
    pack_mputl(DAT_MAGIC, file);
    // The count covers the top level alone: two sprites, the bitmap and the nested datafile. The
    // nested one has its own count of 2 and no datafile magic. Adding an object means raising the
    // matching count.
    pack_mputl(4, file);
    WriteSprite(file, compress, 16);
    WriteSprite(file, compress, 8);
    WriteBitmap(file, compress, 40, 30);
    WriteName(file, "GROUP");
    pack_mputl(DAT_FILE, file);
    // The group's chunk is not packed itself; the objects inside it are, when asked. This makes
    // the check follow packed data one level down.
    PACKFILE *group = pack_fopen_chunk(file, FALSE);
    pack_mputl(2, group);
    WriteName(group, "INNER");
    WriteBitmap(group, compress, 20, 10);
    pack_mputl(DAT_PALETTE, group);
    PACKFILE *palette = pack_fopen_chunk(group, compress);
    for (int i = 0; i < PAL_SIZE * 4; ++i) pack_putc(i % 64, palette);
    // Chunks must be closed from the innermost out. Closing one writes its sizes and contents to
    // its parent, so the palette has to be finished before the group, and the group before the
    // file.
    pack_fclose_chunk(palette);
    pack_fclose_chunk(group);
    pack_fclose(file);
    return ReadBytes(path);
  }

  // Loads the bytes with Allegro when the check lets them through, and draws every sprite: what
  // a show does with them. False when the check refused them.
  bool LoadAndDraw(const std::vector<uint8_t> &bytes) {
    std::string path = Folder() + "/loaded.dat";
    WriteBytes(path, bytes);
    // Keeps the objects at their stored depth. With conversion on, Allegro would change them to
    // the current colour depth as it loads, and the comparison with each target's depth below
    // would miss sprites.
    set_color_conversion(COLORCONV_NONE);
    std::string problem;
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str(), {}, &problem);
    if (!loaded) {
      // A refusal must come with a reason. A null result with an empty message fails the test even
      // where the caller expects a refusal.
      EXPECT_NE(problem, "");
      return false;
    }
    // Sprites are drawn on a target of their own depth. The nested datafile is loaded and unloaded
    // but not entered here, so the drawing covers top-level objects.
    for (int depth : {8, 16, 32}) {
      BITMAP *target = create_bitmap_ex(depth, 64, 64);
      for (DATAFILE *object = loaded; object->type != DAT_END; ++object) {
        // The cast alone reads nothing. The type is tested before color_depth is looked at, since
        // for another kind of object the pointer leads to a different structure.
        auto *sprite = static_cast<RLE_SPRITE *>(object->dat);
        if (object->type == DAT_RLE_SPRITE && sprite->color_depth == depth) {
          // Placing the sprite at y = -2 cuts off its top two rows, so the drawing code has to
          // step through runs that it does not show. That is where runs of a wrong length would
          // lead it astray.
          draw_rle_sprite(target, sprite, 3, -2);
        }
        if (object->type == DAT_FONT && depth == 8) {
          // The text mixes characters inside and outside the range of the small colour font, which
          // holds space to the double quote, so the drawing also meets characters that the font
          // lacks.
          textout_ex(target, static_cast<FONT *>(object->dat), " !0AB", 1, 1, 7, -1);
        }
      }
      destroy_bitmap(target);
    }
    unload_datafile(loaded);
    return true;
  }

  const std::string &Folder() {
    // Made on first use and then kept, so files written by one helper are found by the next within
    // the same test.
    if (folder_.empty()) folder_ = EnterTemporaryFolder();
    return folder_;
  }

 private:
  std::string folder_;

  void WriteName(PACKFILE *file, const char *name) {
    pack_mputl(DAT_PROPERTY, file);
    pack_mputl(DAT_NAME, file);
    // The length is written without the terminating zero, and the same number of characters
    // follows. The caller has to write the object's type directly after this.
    pack_mputl(long(std::strlen(name)), file);
    pack_fwrite(name, long(std::strlen(name)), file);
  }

  void WriteBitmap(PACKFILE *file, bool compress, int width, int height) {
    pack_mputl(DAT_BITMAP, file);
    PACKFILE *chunk = pack_fopen_chunk(file, compress);
    pack_mputw(8, chunk);
    pack_mputw(width, chunk);
    pack_mputw(height, chunk);
    // The pattern repeats every seven bytes, so a compressed chunk is made largely of
    // back-references and damage to it reaches the unpacking of those.
    for (int i = 0; i < width * height; ++i) pack_putc(i % 7, chunk);
    pack_fclose_chunk(chunk);
  }

  // Lets Allegro encode the sprite and then writes its fields in the order the loader reads them:
  // depth, width, height, length in bytes, runs. The runs copied are the ones in memory.
  void WriteSprite(PACKFILE *file, bool compress, int depth) {
    BITMAP *picture = create_bitmap_ex(depth, 24, 10);
    // Starts from the mask colour so that untouched pixels become skips. The circle of radius 6
    // around row 5 is clipped at top and bottom, which gives rows of skip, solid, skip; the single
    // pixel at 23, 9 makes the last row end in a solid run.
    clear_to_color(picture, bitmap_mask_color(picture));
    circlefill(picture, 12, 5, 6, depth == 8 ? 9 : makecol16(200, 40, 90));
    putpixel(picture, 23, 9, depth == 8 ? 3 : makecol16(10, 250, 10));
    RLE_SPRITE *sprite = get_rle_sprite(picture);
    pack_mputl(DAT_RLE_SPRITE, file);
    PACKFILE *chunk = pack_fopen_chunk(file, compress);
    pack_mputw(depth, chunk);
    pack_mputw(sprite->w, chunk);
    pack_mputw(sprite->h, chunk);
    pack_mputl(sprite->size, chunk);
    if (depth == 8) {
      pack_fwrite(sprite->dat, sprite->size, chunk);
    } else {
      auto *words = reinterpret_cast<const uint16_t *>(sprite->dat);
      // The size is in bytes, hence half as many words. They are written low byte first, as the
      // loader reads 16-bit runs, while the header words above are big-endian.
      for (int i = 0; i < sprite->size / 2; ++i) pack_iputw(words[i], chunk);
    }
    pack_fclose_chunk(chunk);
    destroy_rle_sprite(sprite);
    destroy_bitmap(picture);
  }
};

TEST_F(DatafileFromAllegro, ObjectsCompressedOneByOneAndNestedDatafilesLoadWithTheirNames) {
  for (bool compress : {false, true}) {
    std::vector<uint8_t> bytes = Write(compress);
    std::string path = Folder() + "/good.dat";
    WriteBytes(path, bytes);
    std::string problem;
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str(), {}, &problem);
    ASSERT_NE(loaded, nullptr) << problem;
    // The type is asserted before the cast, since the pointer means a nested datafile for this
    // type alone. Index 3 follows from the order in which Write adds the objects.
    ASSERT_EQ(loaded[3].type, DAT_FILE);
    auto *group = static_cast<DATAFILE *>(loaded[3].dat);
    EXPECT_STREQ(get_datafile_property(&group[0], DAT_NAME), "INNER");
    EXPECT_EQ(static_cast<BITMAP *>(group[0].dat)->w, 20);
    EXPECT_EQ(group[1].size, PAL_SIZE * 4);
    // Unloading the outer datafile frees the nested one with it, so the group pointer must not be
    // used or unloaded afterwards.
    unload_datafile(loaded);
    // The first sprite's unpacked size is negative exactly when it is compressed.
    EXPECT_EQ(int32_t(LongAt(bytes, 4 + 16)) < 0, compress);
  }
}

TEST_F(DatafileFromAllegro, ACompressedObjectEndsWhereItsUnpackingEndsWhateverItsStoredSize) {
  std::vector<uint8_t> good = Write(true);
  std::vector<ObjectSpan> objects = TopLevelObjects(good);
  // A stored size one too large: the loader would read the next header one byte early.
  std::vector<uint8_t> bytes = good;
  // Patches the stored size alone and leaves the packed data as it was. The check has to unpack
  // the object to find where it really ends, and the message gives both numbers.
  PutLongAt(bytes, objects[1].sizesAt, uint32_t(objects[1].size + 1));
  EXPECT_EQ(Problem({bytes.begin() + 4, bytes.end()}),
            "object 1 is stored as " + std::to_string(objects[1].size + 1) +
                " bytes, but its data takes " + std::to_string(objects[1].size));
  // An uncompressed object whose unpacked size is turned negative is unpacked by the loader.
  std::vector<uint8_t> plain = Write(false);
  objects = TopLevelObjects(plain);
  for (size_t i = 0; i < objects.size(); ++i) {
    bytes = plain;
    // The unpacked size follows the stored size by four bytes. Its magnitude is kept and its sign
    // turned, so plain contents are taken for packed data. The nested datafile is among the
    // objects treated this way.
    PutLongAt(bytes, objects[i].sizesAt + 4, uint32_t(-int32_t(objects[i].size)));
    std::string problem = Problem({bytes.begin() + 4, bytes.end()});
    EXPECT_EQ(problem.rfind("object " + std::to_string(i), 0), 0u) << problem;
  }
}

TEST_F(DatafileFromAllegro, EveryByteFlipIsRefusedNamingAnObjectOrLoadsAndDrawsSafely) {
  for (bool compress : {false, true}) {
    std::vector<uint8_t> good = Write(compress);
    int refused = 0, loaded = 0;
    // Past the packfile magic, the datafile magic and the object count.
    for (size_t at = 12; at < good.size(); ++at) {
      // The low bit moves a count or size by one, which catches limits that are off by one; 0xff
      // inverts the whole byte and, in the top byte of a long, turns its sign as well.
      for (uint8_t flip : {0x01, 0xff}) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= flip;
        // The check is asked first on the bytes in memory. Those that pass then go through
        // LoadAndDraw, which checks them again from a file, so both ways in have to agree.
        std::string problem = Problem({bytes.begin() + 4, bytes.end()});
        if (!problem.empty()) {
          ++refused;
          ASSERT_EQ(problem.rfind("object ", 0), 0u) << at << ": " << problem;
          continue;
        }
        ASSERT_TRUE(LoadAndDraw(bytes)) << at;
        ++loaded;
      }
    }
    // Both outcomes must occur for each form of the file. A check that refused everything, or one
    // that let everything through, would otherwise leave half of the loop untested.
    EXPECT_GT(refused, 0) << compress;
    EXPECT_GT(loaded, 0) << compress;
  }
}

// What the dat tool is given to make a datafile of fonts, a sample, MIDI and sprites.
class DatToolObjects : public DatafileFromAllegro {
 protected:
  // The sample's bytes, the MIDI track's events, and the picture of the sprites (magic pink is
  // left out of them).
  const std::vector<uint8_t> samples_ = {128, 200, 50, 128, 129};
  // One track of delta times and events: note 60 on at once, off after 0x60 = 96 ticks, then the
  // end-of-track event. These 12 bytes are expected back unchanged from the loader.
  const std::vector<uint8_t> track_ = {0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xff, 0x2f, 0};

  // Pink wherever x + y divides by three, so rows start and end in different mixtures of skips and
  // pixels. The other colours have 90 as their blue, so none of them can equal the pink: 0,0 is
  // pink and 1,0 is 20, 0, 90.
  static int PicturePixel(int x, int y) {
    return (x + y) % 3 == 0 ? makecol24(255, 0, 255) : makecol24(x * 20, y * 30, 90);
  }

  // Writes the source files and has the dat tool make "media.dat" of them, uncompressed.
  std::string Make() {
    std::string folder = Folder();
    // With no header, 2048 bytes are taken as 256 glyphs of 8 rows, one byte a row. That is why
    // the loaded font is expected to be 8 high with characters 0 to 255.
    std::vector<uint8_t> bios(2048);
    for (size_t i = 0; i < bios.size(); ++i) bios[i] = uint8_t(i * 7);
    WriteBytes(folder + "/mono.fnt", bios);
    // A colour font as the dat tool reads one from a picture: glyphs of 4x5 in cells whose
    // corners are colour 255.
    BITMAP *grid = create_bitmap_ex(8, 16, 7);
    clear_to_color(grid, 255);
    for (int glyph = 0; glyph < 3; ++glyph) {
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 4; ++x)
          putpixel(grid, 1 + glyph * 5 + x, 1 + y, (x + y) % 2 ? 10 + glyph : 3);
      }
    }
    PALETTE palette;
    for (int i = 0; i < PAL_SIZE; ++i) palette[i] = {uint8_t(i / 4), uint8_t(63 - i / 4), 20, 0};
    save_bitmap((folder + "/glyphs.bmp").c_str(), grid, palette);
    destroy_bitmap(grid);
    BITMAP *picture = create_bitmap_ex(24, 6, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) putpixel(picture, x, y, PicturePixel(x, y));
    }
    for (const char *name : {"rle.bmp", "cmp.bmp"})
      save_bitmap((folder + "/" + name).c_str(), picture, nullptr);
    destroy_bitmap(picture);
    BITMAP *small = create_bitmap_ex(8, 4, 4);
    clear_to_color(small, 9);
    save_bitmap((folder + "/xcmp.bmp").c_str(), small, palette);
    destroy_bitmap(small);
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    // RIFF numbers are little-endian, unlike the datafile's own, so PutLong and PutWord cannot be
    // used for them.
    auto little = [&](uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) wav.push_back(uint8_t(value >> (8 * i)));
    };
    // The RIFF size leaves out its own eight leading bytes: 4 for WAVE, 24 for the format chunk
    // and 8 for the data header make 36, and the samples follow.
    little(36 + uint32_t(samples_.size()), 4);
    for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
    // Format chunk of 16 bytes: PCM, one channel, 11025 samples a second, 11025 bytes a second and
    // one byte a frame. The byte rate and frame size have to change together with the channels or
    // the bits.
    little(16, 4), little(1, 2), little(1, 2), little(11025, 4), little(11025, 4), little(1, 2);
    little(8, 2);
    for (char c : std::string("data")) wav.push_back(uint8_t(c));
    little(uint32_t(samples_.size()), 4);
    wav.insert(wav.end(), samples_.begin(), samples_.end());
    WriteBytes(folder + "/tone.wav", wav);
    std::vector<uint8_t> midi = {'M', 'T', 'h', 'd'};
    // The header is 6 bytes long and says format 0, one track and 96 divisions. MIDI files are
    // big-endian, so the datafile helpers fit here.
    PutLong(midi, 6), PutWord(midi, 0), PutWord(midi, 1), PutWord(midi, 96);
    midi.insert(midi.end(), {'M', 'T', 'r', 'k'});
    PutLong(midi, uint32_t(track_.size()));
    midi.insert(midi.end(), track_.begin(), track_.end());
    WriteBytes(folder + "/tune.mid", midi);
    // Changing into the folder lets the files be given by bare name. The tests look objects up by
    // names made from these, such as MONO_FNT for mono.fnt.
    std::string dat = "cd " + folder + " && " + ALLEGRO_DAT + " -n0 -a ";
    // Each command adds to the same media.dat, and the order matters: the fonts become objects 0
    // and 1 and the sample object 2, which a later test counts on. The 24-bit pictures are asked
    // for at 32 bits, the depth they are drawn at afterwards.
    for (std::string adding :
         {"-t FONT media.dat mono.fnt glyphs.bmp", "-t SAMP media.dat tone.wav",
          "-t MIDI media.dat tune.mid", "-bpp 32 -t RLE media.dat rle.bmp",
          "-bpp 32 -t CMP media.dat cmp.bmp", "-t XCMP media.dat xcmp.bmp"}) {
      EXPECT_EQ(std::system((dat + adding + " >/dev/null").c_str()), 0) << adding;
    }
    return folder + "/media.dat";
  }

  // The sprite's pixels drawn over black, as the picture was made.
  void ExpectPicture(BITMAP *drawn, const char *what) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        int source = PicturePixel(x, y);
        int expected = source == makecol24(255, 0, 255)
                           ? 0
                           : makecol32(getr24(source), getg24(source), getb24(source));
        EXPECT_EQ(getpixel(drawn, x, y), expected) << what << " " << x << "," << y;
      }
    }
  }
};

TEST_F(DatToolObjects, LoadAsTheyWereMadeWhetherStoredPlainOrCompressed) {
  std::string made = Make();
  set_color_conversion(COLORCONV_NONE);
  // The tool rewrites the same file at each setting, so the three passes load the same objects and
  // may expect identical results.
  for (const char *compression : {"-c0", "-c1", "-c2"}) {
    ASSERT_EQ(
        std::system(
            (std::string(ALLEGRO_DAT) + " " + compression + " " + made + " >/dev/null").c_str()),
        0);
    std::string problem;
    DATAFILE *loaded = LoadCheckedDatafile(made.c_str(), {}, &problem);
    ASSERT_NE(loaded, nullptr) << compression << ": " << problem;
    // Looks an object up by name and reports a missing one or a wrong type, returning null in the
    // first case. It uses EXPECT because ASSERT needs a function that returns void; callers
    // therefore test the pointer before they use it.
    auto object = [&](const char *name, int type) -> void * {
      DATAFILE *found = find_datafile_object(loaded, name);
      EXPECT_NE(found, nullptr) << name;
      EXPECT_EQ(found ? found->type : 0, type) << name;
      return found ? found->dat : nullptr;
    };
    auto *mono = static_cast<FONT *>(object("MONO_FNT", DAT_FONT));
    ASSERT_TRUE(mono && is_mono_font(mono));
    EXPECT_EQ(text_height(mono), 8);
    EXPECT_EQ(get_font_range_begin(mono, 0), 0);
    EXPECT_EQ(get_font_range_end(mono, 0), 255);
    auto *glyphs = static_cast<FONT *>(object("GLYPHS_BMP", DAT_FONT));
    ASSERT_TRUE(glyphs && is_color_font(glyphs));
    EXPECT_EQ(get_font_range_begin(glyphs, 0), ' ');
    EXPECT_EQ(get_font_range_end(glyphs, 0), '"');
    BITMAP *text = create_bitmap_ex(8, 8, 8);
    clear_bitmap(text);
    // A colour of -1 draws a colour font in its own colours. The exclamation mark is glyph 1, so
    // pixels with an even x + y are 3 and the others 10 + 1 = 11.
    textout_ex(text, glyphs, "!", 0, 0, -1, -1);
    EXPECT_EQ(getpixel(text, 0, 0), 3);
    EXPECT_EQ(getpixel(text, 1, 0), 11);
    EXPECT_EQ(getpixel(text, 3, 3), 3);
    destroy_bitmap(text);
    auto *sample = static_cast<SAMPLE *>(object("TONE_WAV", DAT_SAMPLE));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->bits, 8);
    EXPECT_FALSE(sample->stereo);
    EXPECT_EQ(sample->freq, 11025);
    ASSERT_EQ(sample->len, samples_.size());
    EXPECT_EQ(std::memcmp(sample->data, samples_.data(), samples_.size()), 0);
    auto *midi = static_cast<MIDI *>(object("TUNE_MID", DAT_MIDI));
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->divisions, 96);
    ASSERT_EQ(midi->track[0].len, int(track_.size()));
    EXPECT_EQ(std::memcmp(midi->track[0].data, track_.data(), track_.size()), 0);
    // The file had one track, so the second of the 32 slots must come back empty.
    EXPECT_EQ(midi->track[1].len, 0);
    BITMAP *drawn = create_bitmap_ex(32, 6, 4);
    auto *sprite = static_cast<RLE_SPRITE *>(object("RLE_BMP", DAT_RLE_SPRITE));
    ASSERT_TRUE(sprite && sprite->color_depth == 32);
    clear_bitmap(drawn);
    draw_rle_sprite(drawn, sprite, 0, 0);
    ExpectPicture(drawn, "RLE_BMP");
    auto *compiled = static_cast<COMPILED_SPRITE *>(object("CMP_BMP", DAT_C_SPRITE));
    ASSERT_NE(compiled, nullptr);
    clear_bitmap(drawn);
    draw_compiled_sprite(drawn, compiled, 0, 0);
    ExpectPicture(drawn, "CMP_BMP");
    destroy_bitmap(drawn);
    // Tested for presence and type alone. A mode-X sprite is compiled for planar screen memory and
    // cannot be drawn on the memory bitmap used above.
    EXPECT_NE(object("XCMP_BMP", DAT_XC_SPRITE), nullptr);
    unload_datafile(loaded);
  }
}

TEST_F(DatToolObjects, SeededDamageIsRefusedNamingTheObjectOrLoadsAndDrawsSafely) {
  std::string made = Make();
  for (const char *compression : {"-c0", "-c1"}) {
    ASSERT_EQ(
        std::system(
            (std::string(ALLEGRO_DAT) + " " + compression + " " + made + " >/dev/null").c_str()),
        0);
    std::vector<uint8_t> good = ReadBytes(made);
    // A fixed seed, set anew for each form, makes a failure repeat. The raw generator output is
    // used because the standard fixes its sequence, while the results of its distributions may
    // differ between libraries.
    std::mt19937 random(7);
    int refused = 0, loaded = 0;
    for (int i = 0; i < 400; ++i) {
      std::vector<uint8_t> bytes = good;
      // The first 12 bytes, both magics and the count, are left alone so that a refusal can name
      // an object. The mask lies between 1 and 255, never 0, so the byte really changes.
      bytes[12 + random() % (bytes.size() - 12)] ^= uint8_t(1 + random() % 255);
      std::string problem = Problem({bytes.begin() + 4, bytes.end()});
      if (!problem.empty()) {
        ++refused;
        ASSERT_EQ(problem.rfind("object ", 0), 0u) << problem;
        continue;
      }
      ASSERT_TRUE(LoadAndDraw(bytes)) << compression << " " << i;
      ++loaded;
    }
    EXPECT_GT(refused, 0) << compression;
    EXPECT_GT(loaded, 0) << compression;
  }
}

// A show's datafile with a font and a sample added after the objects it reads still loads; the
// same with the font damaged is refused, naming the font.
TEST_F(DatToolObjects, AShowsDatafileWithAFontAndASampleInUnusedSlotsLoads) {
  std::vector<uint8_t> media = ReadBytes(Make());
  std::vector<ObjectSpan> objects = TopLevelObjects(media);
  // Each object from where the one before it ends, its name included.
  auto whole = [&](size_t index) {
    size_t start = index == 0 ? 12 : objects[index - 1].at + objects[index - 1].size;
    return std::vector<uint8_t>(media.begin() + long(start),
                                media.begin() + long(objects[index].at + objects[index].size));
  };
  // Copied as raw bytes, so the object sizes and names travel with them. The asserts below make
  // sure that the tool kept the order in which the files were added.
  std::vector<uint8_t> font = whole(1), sample = whole(2);  // GLYPHS_BMP, TONE_WAV
  ASSERT_EQ(objects[1].type, uint32_t(DAT_FONT));
  ASSERT_EQ(objects[2].type, uint32_t(DAT_SAMPLE));
  set_color_conversion(COLORCONV_NONE);
  for (const char *name : {"wavlor.dat", "wavlor2.dat"}) {
    std::vector<uint8_t> show = ReadBytes(std::string(ASSET_DIR) + "/" + name);
    uint32_t count = LongAt(show, 8);
    // The count sits at 8, after the two magics. It must rise with the two objects appended, or
    // the loader would stop before them.
    PutLongAt(show, 8, count + 2);
    // Taken before the insertion, this is where the font's property will begin, and the damage
    // further down is placed relative to it.
    size_t fontAt = show.size();
    show.insert(show.end(), font.begin(), font.end());
    show.insert(show.end(), sample.begin(), sample.end());
    std::string path = Folder() + "/" + name, problem;
    WriteBytes(path, show);
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str(), {}, &problem);
    ASSERT_NE(loaded, nullptr) << name << ": " << problem;
    // The old count is the index of the first added object, because indices start at zero. The end
    // marker two places on shows that nothing else was read.
    EXPECT_EQ(loaded[count].type, DAT_FONT) << name;
    EXPECT_STREQ(get_datafile_property(&loaded[count], DAT_NAME), "GLYPHS_BMP");
    EXPECT_EQ(static_cast<SAMPLE *>(loaded[count + 1].dat)->len, samples_.size()) << name;
    EXPECT_EQ(loaded[count + 2].type, DAT_END) << name;
    unload_datafile(loaded);
    // The font's range made to announce a glyph more than it holds.
    size_t lastAt = fontAt + (objects[1].at - (objects[0].at + objects[0].size)) + 4 + 1 + 4;
    ASSERT_EQ(LongAt(show, lastAt), uint32_t('"'));
    // The range now runs from 32 to 35 and announces four glyphs, while the object holds three.
    // The sizes in the header are unchanged, so the check has to find this while reading the
    // glyphs.
    PutLongAt(show, lastAt, '#');
    WriteBytes(path, show);
    EXPECT_EQ(LoadCheckedDatafile(path.c_str(), {}, &problem), nullptr) << name;
    EXPECT_EQ(problem, "object " + std::to_string(count) +
                           " (GLYPHS_BMP) ends inside the glyph of character 35")
        << name;
  }
}

// The old proportional font is read until the loader sees its end. When the object is compressed
// and its last byte comes out of a back-reference, Allegro's reader does not flag the end there,
// and the loader takes the next object's bytes for another glyph.
TEST_F(DatafileFromAllegro, ACompressedOldFontIsRefusedWhereTheLoaderCannotSeeItsEnd) {
  for (bool repeated : {false, true}) {
    std::string path = Folder() + "/old-font.dat";
    PACKFILE *file = pack_fopen(path.c_str(), F_WRITE_NOPACK);
    pack_mputl(DAT_MAGIC, file);
    pack_mputl(2, file);
    pack_mputl(DAT_FONT, file);
    PACKFILE *chunk = pack_fopen_chunk(file, TRUE);
    pack_mputw(0xffff, chunk);
    pack_mputw(8, chunk);
    pack_mputw(8, chunk);
    // One glyph of 8x8. With 64 different values there is nothing to refer back to, so the last
    // byte is packed as itself; with 64 zeros the tail is packed as a back-reference, which is the
    // case to be refused.
    for (int i = 0; i < 64; ++i) pack_putc(repeated ? 0 : i, chunk);
    pack_fclose_chunk(chunk);
    // The palette follows the font so that reading on past the font's end has a visible effect:
    // bytes taken from here as another glyph leave the palette wrong or absent.
    pack_mputl(DAT_PALETTE, file);
    chunk = pack_fopen_chunk(file, FALSE);
    for (int i = 0; i < PAL_SIZE * 4; ++i) pack_putc(i % 64, chunk);
    pack_fclose_chunk(chunk);
    pack_fclose(file);
    std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(Problem({bytes.begin() + 4, bytes.end()}),
              repeated ? "object 0 is an old font of fewer than 224 glyphs, compressed so that "
                         "Allegro's loader reads on past its end"
                       : "")
        << repeated;
    // What Allegro's own loader makes of it: the palette after the font is lost when refused.
    DATAFILE *loaded = load_datafile(path.c_str());
    // Calls for a loaded file, a palette in second place and its full size. A null result from the
    // loader counts as not whole, which is why the pointer is tested first here and again before
    // unloading.
    bool whole = loaded && loaded[1].type == DAT_PALETTE && loaded[1].size == PAL_SIZE * 4;
    EXPECT_EQ(whole, !repeated);
    if (loaded) unload_datafile(loaded);
  }
}

using ShowDatafiles = DatafileFromAllegro;

// Seeded flips in each show's datafile as written, compressed object by object with Allegro's
// dat tool, and with object sizes turned negative: whatever the check lets through loads.
TEST_F(ShowDatafiles, DamagedCopiesAreRefusedNamingTheObjectOrLoadSafely) {
  for (const char *name : {"wavlor.dat", "wavlor2.dat"}) {
    std::vector<uint8_t> plain = ReadBytes(std::string(ASSET_DIR) + "/" + name);
    // The show's files and their compressed copies have to pass undamaged, so that the refusals
    // counted below come from the damage.
    ASSERT_EQ(Problem({plain.begin() + 4, plain.end()}), "") << name;
    std::string compressedPath = Folder() + "/compressed.dat";
    WriteBytes(compressedPath, plain);
    ASSERT_EQ(
        std::system(
            (std::string(ALLEGRO_DAT) + " -c1 -n0 " + compressedPath + " >/dev/null").c_str()),
        0);
    std::vector<uint8_t> compressed = ReadBytes(compressedPath);
    ASSERT_EQ(Problem({compressed.begin() + 4, compressed.end()}), "") << name;
    ASSERT_TRUE(LoadAndDraw(compressed)) << name;

    std::vector<std::vector<uint8_t>> damaged;
    std::mt19937 random(21);
    // Single changed bytes at seeded places, because trying each byte of a large file would take
    // long. They are made in the compressed copy, where one byte can alter much of what is
    // unpacked.
    for (int i = 0; i < 60; ++i) {
      std::vector<uint8_t> bytes = compressed;
      bytes[12 + random() % (bytes.size() - 12)] ^= uint8_t(1 + random() % 255);
      damaged.push_back(bytes);
    }
    // One more copy for each top-level object of the plain file, with the sign of its unpacked
    // size turned, so that pixels and palettes are run through the unpacking as if they were
    // packed.
    for (const ObjectSpan &object : TopLevelObjects(plain)) {
      std::vector<uint8_t> bytes = plain;
      PutLongAt(bytes, object.sizesAt + 4, uint32_t(-int32_t(object.size)));
      damaged.push_back(bytes);
    }
    int refused = 0, loaded = 0;
    for (const std::vector<uint8_t> &bytes : damaged) {
      std::string problem = Problem({bytes.begin() + 4, bytes.end()});
      if (problem.empty()) {
        // The copy has passed the check, so LoadAndDraw returning false would mean that checking
        // the file on disk gave another answer than checking these bytes.
        ASSERT_TRUE(LoadAndDraw(bytes)) << name;
        ++loaded;
        continue;
      }
      ++refused;
      EXPECT_EQ(problem.rfind("object ", 0), 0u) << name << ": " << problem;
    }
    // Pixels may take any value; headers, sizes and the compressed stream's structure may not.
    EXPECT_GT(refused, 0) << name;
    EXPECT_GT(loaded, 0) << name;
  }
}

using DatafileLayout = HeadlessTest;

TEST_F(DatafileLayout, NamesTheFirstObjectThatIsNotWhatTheCodeReads) {
  BITMAP *picture = create_bitmap_ex(8, 320, 200), *wide = create_bitmap_ex(8, 330, 200);
  BITMAP *hicolor = create_bitmap_ex(16, 320, 200);
  RLE_SPRITE *sprite = get_rle_sprite(picture);
  PALETTE palette = {};
  char bytes[768] = {};
  // Property lists end with a DAT_END entry, as object lists do. The literal is cast because the
  // field is not const; this is sound as long as nothing writes to it or frees it.
  DATAFILE_PROPERTY name[2] = {{const_cast<char *>("LARGE"), DAT_NAME}, {nullptr, DAT_END}};
  // A datafile made by hand on the stack, which must not go to unload_datafile. The bitmaps and
  // the sprite are destroyed one by one at the end instead.
  DATAFILE objects[6] = {};
  objects[0] = {picture, DAT_BITMAP, 0, name};
  objects[1] = {sprite, DAT_RLE_SPRITE, 0, nullptr};
  // A palette in memory is 256 entries of four bytes, so 1024. Object 4 claims the same type with
  // 768 bytes, three for each entry, to bring out the message about size.
  objects[2] = {palette, DAT_PALETTE, sizeof palette, nullptr};
  objects[3] = {hicolor, DAT_BITMAP, 0, nullptr};
  objects[4] = {bytes, DAT_PALETTE, sizeof bytes, nullptr};
  // The end marker puts the number of objects at five, so index 5 is the first one missing
  // although the array has a sixth element.
  objects[5].type = DAT_END;
  // A requirement gives index, type, depth, least width, least height and exact width, with 0 for
  // what is not asked. A 320x200 bitmap thus meets 58x58, fails 875x380 for being smaller, and
  // fails an exact width of 450.
  const struct {
    ObjectRequirement need;
    std::string problem;
  } cases[] = {
      {{0, DAT_BITMAP, 8, 320, 200, 320}, ""},
      {{1, DAT_RLE_SPRITE, 8, 0, 0, 0}, ""},
      {{2, DAT_PALETTE, 0, 0, 0, 0}, ""},
      {{3, DAT_BITMAP, 16, 58, 58, 0}, ""},
      {{5, DAT_PALETTE, 0, 0, 0, 0}, "object 5 is missing (5 objects)"},
      {{2, DAT_BITMAP, 8, 0, 0, 0}, "object 2 is a palette, not a bitmap"},
      {{0, DAT_RLE_SPRITE, 8, 0, 0, 0}, "object 0 (LARGE) is a bitmap, not a RLE sprite"},
      {{3, DAT_BITMAP, 8, 0, 0, 0}, "object 3 has 16-bit pixels, not 8-bit"},
      {{0, DAT_BITMAP, 8, 875, 380, 0}, "object 0 (LARGE) is 320x200, smaller than 875x380"},
      {{0, DAT_BITMAP, 8, 0, 0, 450}, "object 0 (LARGE) is 320x200, not 450 pixels wide"},
      {{4, DAT_PALETTE, 0, 0, 0, 0}, "object 4 holds 768 bytes, less than a palette's 1024"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(DatafileLayoutProblem(objects, {c.need}), c.problem) << c.need.index;
  }
  // The 330x200 bitmap satisfies the least size of 320x200 that the first case asks for, so the
  // exact width of 320 is what refuses it. Swapping the pointer leaves the earlier bitmap to be
  // destroyed through its own variable.
  objects[0].dat = wide;
  EXPECT_EQ(DatafileLayoutProblem(objects, {cases[0].need}),
            "object 0 (LARGE) is 330x200, not 320 pixels wide");
  destroy_rle_sprite(sprite);
  destroy_bitmap(picture);
  destroy_bitmap(wide);
  destroy_bitmap(hicolor);
}

}  // namespace
