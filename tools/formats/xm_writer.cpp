// FastTracker II extended modules (.xm, version 1.04) in memory and their writer.
#include "xm_writer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Little-endian output, as the format stores every number; remembers any write failure.
struct Output {
  std::FILE *file;
  bool failed = false;

  void Byte(int value) { failed |= std::fputc(value & 255, file) == EOF; }
  void Word(int value) {
    Byte(value);
    Byte(value >> 8);
  }
  void Long(long value) {
    Word(int(value & 0xffff));
    Word(int(value >> 16 & 0xffff));
  }
  void Zeros(int count) {
    for (int i = 0; i < count; i++) Byte(0);
  }
  void Text(const std::string &text, size_t width) {
    for (size_t i = 0; i < width; i++) Byte(i < text.size() ? text[i] : 0);
  }
};

std::vector<uint8_t> PackPattern(const XmPattern &pattern) {
  std::vector<uint8_t> packed;
  for (const XmCell &cell : pattern.cells) {
    // A leading byte with bit 7 set says which of the five fields follow.
    uint8_t mask = 0x80 | (cell.note ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume ? 4 : 0) |
                   (cell.effect ? 8 : 0) | (cell.parameter ? 16 : 0);
    packed.push_back(mask);
    if (cell.note) packed.push_back(cell.note);
    if (cell.instrument) packed.push_back(cell.instrument);
    if (cell.volume) packed.push_back(cell.volume);
    if (cell.effect) packed.push_back(cell.effect);
    if (cell.parameter) packed.push_back(cell.parameter);
  }
  return packed;
}

void WriteEnvelopePoints(Output &out, const XmEnvelope &envelope) {
  for (size_t i = 0; i < 12; i++) {
    bool used = i < envelope.points.size();
    out.Word(used ? envelope.points[i].first : 0);
    out.Word(used ? envelope.points[i].second : 0);
  }
}

void WriteInstrument(Output &out, const XmInstrument &instrument) {
  const XmEnvelope &envelope = instrument.envelope;
  bool wide = !instrument.wide.empty();
  long frames = static_cast<long>(wide ? instrument.wide.size() : instrument.sample.size());
  int bytesPerFrame = wide ? 2 : 1;
  out.Long(263);  // instrument header size, as FastTracker II writes it
  out.Text(instrument.name, 22);
  out.Byte(0);    // type
  out.Word(1);    // samples
  out.Long(40);   // sample header size
  out.Zeros(96);  // every note plays sample 0
  WriteEnvelopePoints(out, envelope);
  WriteEnvelopePoints(out, XmEnvelope{});  // no panning envelope
  out.Byte(static_cast<int>(envelope.points.size()));
  out.Byte(0);
  out.Byte(std::max(envelope.sustain, 0));
  out.Byte(std::max(envelope.loopStart, 0));
  out.Byte(std::max(envelope.loopEnd, 0));
  out.Zeros(3);  // panning envelope sustain and loop points
  out.Byte(envelope.points.empty()
               ? 0
               : 1 | (envelope.sustain >= 0 ? 2 : 0) | (envelope.loopStart >= 0 ? 4 : 0));
  out.Byte(0);   // panning envelope off
  out.Zeros(4);  // no vibrato
  out.Word(instrument.fadeout);
  out.Zeros(22);

  out.Long(frames * bytesPerFrame);
  out.Long(instrument.loopLength ? instrument.loopStart * bytesPerFrame : 0);
  out.Long(instrument.loopLength * bytesPerFrame);
  out.Byte(instrument.volume);
  out.Byte(instrument.finetune);
  out.Byte((instrument.loopLength ? 1 : 0) | (wide ? 16 : 0));  // forward loop or none
  out.Byte(instrument.panning);
  out.Byte(instrument.relativeNote);
  out.Byte(0);
  out.Text(instrument.name, 22);

  if (wide) {
    int16_t previous = 0;
    for (int16_t value : instrument.wide) {
      out.Word(static_cast<int16_t>(value - previous));
      previous = value;
    }
    return;
  }
  int8_t previous = 0;
  for (int8_t value : instrument.sample) {
    out.Byte(value - previous);
    previous = value;
  }
}

}  // namespace

bool WriteXm(const std::string &path, const XmModule &module) {
  Output out{std::fopen(path.c_str(), "wb")};
  if (!out.file) return false;
  out.Text("Extended Module: ", 17);
  out.Text(module.name, 20);
  out.Byte(0x1a);
  out.Text("make_assets", 20);
  out.Word(0x0104);
  out.Long(276);  // header size, counted from this field to the end of the order table
  out.Word(static_cast<int>(module.orders.size()));
  out.Word(module.restart);
  out.Word(module.channels);
  out.Word(static_cast<int>(module.patterns.size()));
  out.Word(static_cast<int>(module.instruments.size()));
  out.Word(1);  // linear frequency table
  out.Word(module.speed);
  out.Word(module.bpm);
  for (int i = 0; i < 256; i++) out.Byte(i < int(module.orders.size()) ? module.orders[i] : 0);

  for (const XmPattern &pattern : module.patterns) {
    std::vector<uint8_t> packed = PackPattern(pattern);
    out.Long(9);  // pattern header size
    out.Byte(0);  // packing type
    out.Word(pattern.rows);
    out.Word(static_cast<int>(packed.size()));
    for (uint8_t byte : packed) out.Byte(byte);
  }
  for (const XmInstrument &instrument : module.instruments) WriteInstrument(out, instrument);
  return std::fclose(out.file) == 0 && !out.failed;
}
