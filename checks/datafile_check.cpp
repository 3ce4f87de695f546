// Check of an Allegro datafile, followed as Allegro's loader reads it: objects, properties,
// compressed objects, nested datafiles and the sizes their headers claim; and the layout check.
#include "datafile_check.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "datafile_objects.h"

namespace {

constexpr int kMaxNesting = 8;
// Allegro's lookup of an object by name ("wavlor2.dat#ASCcity") reads each NAME property into a
// 512-byte buffer and ends it there.
constexpr int32_t kMaxNameBytes = 511;

// An object type as its four letters ("FONT"), or in hexadecimal when it has none.
std::string TypeName(int32_t type) {
  std::string letters;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char(uint32_t(type) >> shift);
    if (c < ' ' || c > '~') {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08x", unsigned(type));
      return hex;
    }
    if (c != ' ') letters += c;
  }
  return letters;
}

// A name as it may be printed: bytes that are not printable ASCII become '?'.
std::string Printable(const uint8_t *bytes, size_t size) {
  std::string text(reinterpret_cast<const char *>(bytes), size);
  for (char &c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  return text;
}

// "object 7 (TITLE_1)", and inside a nested datafile "object 2 (X) of object 5 (GROUP)".
std::string Label(int index, const std::string &name, const std::string &container) {
  std::string label = "object " + std::to_string(index);
  if (!name.empty()) label += " (" + name + ")";
  if (!container.empty()) label += " of " + container;
  return label;
}

std::string ObjectListProblem(DatafileReader &reader, const std::string &container, int nesting);

// What is wrong with an object's contents, naming the object (or, inside a nested datafile, the
// object there that is wrong). Types without a loader of their own are read as plain bytes.
std::string ContentsProblem(const uint8_t *contents, size_t size, int32_t type, bool endUnflagged,
                            const std::string &label, int nesting) {
  std::string problem;
  switch (type) {
    case DAT_FILE: {
      if (nesting >= kMaxNesting) {
        return label + " nests datafiles more than " + std::to_string(kMaxNesting) + " deep";
      }
      DatafileReader nested(contents, size);
      return ObjectListProblem(nested, label, nesting + 1);
    }
    case DAT_BITMAP:
    case DAT_C_SPRITE:  // compiled from a bitmap as it is loaded
    case DAT_XC_SPRITE:
      problem = BitmapProblem(contents, size);
      break;
    case DAT_RLE_SPRITE:
      problem = RleSpriteProblem(contents, size);
      break;
    case DAT_FONT:
      problem = FontProblem(contents, size, endUnflagged);
      break;
    case DAT_SAMPLE:
      problem = SampleProblem(contents, size);
      break;
    case DAT_MIDI:
      problem = MidiProblem(contents, size);
      break;
  }
  return problem.empty() ? problem : label + " " + problem;
}

// The objects of a datafile stream as Allegro's load_file_object reads them: a count, then each
// object's properties, type, stored size and unpacked size (negative when the object is
// compressed on its own) and contents. `container` is empty for the file itself, or the label of
// the nested datafile the stream is.
std::string ObjectListProblem(DatafileReader &reader, const std::string &container, int nesting) {
  std::string place = container.empty() ? "the file" : container;
  std::string subject = container.empty() ? "" : container + " ";
  int32_t count;
  if (!reader.long32(&count)) return subject + "ends before its object count";
  // A count larger than the objects there are stops the walk where the stream ends.
  if (count < 0) return subject + "announces " + std::to_string(count) + " objects";
  for (int32_t index = 0; index < count; ++index) {
    std::string name;
    bool named = false;
    int32_t type;
    if (!reader.long32(&type))
      return Label(index, name, container) + ": " + place + " ends before it";
    while (type == DAT_PROPERTY) {
      int32_t propertyType, propertySize;
      const uint8_t *property;
      if (!reader.long32(&propertyType) || !reader.long32(&propertySize)) {
        return Label(index, name, container) + ": " + place + " ends inside a property";
      }
      if (propertySize < 0 || !reader.take(size_t(propertySize), &property)) {
        return Label(index, name, container) + " has a property of " +
               std::to_string(propertySize) + " bytes, with " + std::to_string(reader.left()) +
               " left in " + place;
      }
      if (propertyType == DAT_NAME) {
        if (propertySize > kMaxNameBytes) {
          return Label(index, name, container) + " has a name of " + std::to_string(propertySize) +
                 " bytes, longer than Allegro reads (" + std::to_string(kMaxNameBytes) + ")";
        }
        if (!named) name = Printable(property, size_t(propertySize));
        named = true;
      }
      if (!reader.long32(&type)) {
        return Label(index, name, container) + ": " + place + " ends after its properties";
      }
    }
    std::string label = Label(index, name, container);
    // The loader finds an empty slot for the end marker and calls no function at all.
    if (type == DAT_END) return label + " has the end marker as its type, which nothing loads";
    int32_t storedSize, unpackedSize;
    if (!reader.long32(&storedSize) || !reader.long32(&unpackedSize)) {
      return label + ": " + place + " ends inside its header";
    }
    if (unpackedSize == INT32_MIN) return label + " has an unpacked size of -2147483648";
    std::vector<uint8_t> unpacked;
    const uint8_t *contents = reader.at();
    size_t size, taken;
    bool endUnflagged = false;
    if (unpackedSize >= 0) {
      size = taken = size_t(unpackedSize);
      if (reader.left() < size) {
        return label + " holds " + std::to_string(size) + " bytes, with " +
               std::to_string(reader.left()) + " left in " + place;
      }
    } else {
      size = size_t(-int64_t(unpackedSize));
      if (size > MostUnpackedFrom(reader.left())) {
        return label + " unpacks to " + std::to_string(size) + " bytes, more than the " +
               std::to_string(reader.left()) + " left in " + place + " can give";
      }
      UnpackedObject object = UnpackObject(reader.at(), reader.left(), size);
      if (object.bytes.size() < size) {
        return label + " unpacks to only " + std::to_string(object.bytes.size()) + " of its " +
               std::to_string(size) + " bytes before " + place + " ends";
      }
      unpacked = std::move(object.bytes);
      contents = unpacked.data();
      taken = object.consumed;
      endUnflagged = object.endUnflagged;
    }
    // The loader goes on where the contents end; a lookup by name skips by the stored size.
    if (storedSize < 0 || size_t(storedSize) != taken) {
      return label + " is stored as " + std::to_string(storedSize) + " bytes, but its data takes " +
             std::to_string(taken);
    }
    reader.take(taken);
    if (std::string problem = ContentsProblem(contents, size, type, endUnflagged, label, nesting);
        !problem.empty()) {
      return problem;
    }
  }
  return "";
}

const char *KindName(int type) {
  switch (type) {
    case DAT_BITMAP:
      return "bitmap";
    case DAT_RLE_SPRITE:
      return "RLE sprite";
    case DAT_PALETTE:
      return "palette";
    case DAT_FILE:
      return "datafile";
    default:
      return nullptr;
  }
}

std::string KindOf(int type) {
  const char *kind = KindName(type);
  return kind ? std::string("a ") + kind : "a " + TypeName(type) + " object";
}

std::string ReadProblem(const char *filename, std::vector<uint8_t> *bytes) {
  if (access(filename, R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  // Allegro's packfile reader takes the magic off and unpacks a wholly compressed file.
  PACKFILE *file = pack_fopen(filename, F_READ_PACKED);
  if (!file) return "is not an Allegro datafile";
  uint8_t chunk[65536];
  long got;
  while ((got = pack_fread(chunk, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  bool failed = pack_ferror(file);
  pack_fclose(file);
  return failed ? "cannot be read" : "";
}

}  // namespace

std::string DatafileProblem(const uint8_t *bytes, size_t size) {
  DatafileReader reader(bytes, size);
  int32_t magic;
  if (!reader.long32(&magic) || magic != DAT_MAGIC) return "is not an Allegro datafile";
  return ObjectListProblem(reader, "", 0);
}

std::string DatafileLayoutProblem(const DATAFILE *datafile,
                                  const std::vector<ObjectRequirement> &layout) {
  int count = 0;
  while (datafile[count].type != DAT_END) ++count;
  for (const ObjectRequirement &need : layout) {
    if (need.index >= count) {
      return Label(need.index, "", "") + " is missing (" + std::to_string(count) + " objects)";
    }
    DATAFILE *found = const_cast<DATAFILE *>(&datafile[need.index]);
    std::string object = Label(need.index, get_datafile_property(found, DAT_NAME), "");
    if (found->type != need.type) {
      return object + " is " + KindOf(found->type) + ", not " + KindOf(need.type);
    }
    if (need.type == DAT_PALETTE) {
      // The code copies a whole PALETTE out of it.
      if (size_t(found->size) < sizeof(PALETTE)) {
        return object + " holds " + std::to_string(found->size) + " bytes, less than a palette's " +
               std::to_string(sizeof(PALETTE));
      }
      continue;
    }
    int depth, width, height;
    if (need.type == DAT_BITMAP) {
      auto *bitmap = static_cast<BITMAP *>(found->dat);
      depth = bitmap_color_depth(bitmap);
      width = bitmap->w;
      height = bitmap->h;
    } else {
      auto *sprite = static_cast<const RLE_SPRITE *>(found->dat);
      depth = sprite->color_depth;
      width = sprite->w;
      height = sprite->h;
    }
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (depth != need.depth) {
      return object + " has " + std::to_string(depth) + "-bit pixels, not " +
             std::to_string(need.depth) + "-bit";
    }
    if (need.exactWidth && width != need.exactWidth) {
      return object + " is " + size + ", not " + std::to_string(need.exactWidth) + " pixels wide";
    }
    if (width < need.minWidth || height < need.minHeight) {
      return object + " is " + size + ", smaller than " + std::to_string(need.minWidth) + "x" +
             std::to_string(need.minHeight);
    }
  }
  return "";
}

DATAFILE *LoadCheckedDatafile(const char *filename, const std::vector<ObjectRequirement> &layout,
                              std::string *problem) {
  std::vector<uint8_t> bytes;
  *problem = ReadProblem(filename, &bytes);
  if (problem->empty()) *problem = DatafileProblem(bytes.data(), bytes.size());
  if (!problem->empty()) return nullptr;
  DATAFILE *datafile = load_datafile(filename);
  if (!datafile) {
    *problem = std::string("cannot be loaded: ") + std::strerror(*allegro_errno);
    return nullptr;
  }
  *problem = DatafileLayoutProblem(datafile, layout);
  if (problem->empty()) return datafile;
  unload_datafile(datafile);
  return nullptr;
}
