/*
 * Builds trace lines as JSON text and hands them to a listener, a file or both. Trace::Event opens
 * a TraceLine stamped with the current frame, chained calls append members, and the destructor
 * closes the object and passes it to Trace::Write. A Trace must outlive its builders, because
 * their sink holds a pointer to it.
 */
#include "src/runner/trace.h"

#include <cmath>
#include <cstdio>

namespace Runner {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up aren't negative where char is signed; they fail the 0x20
  // test and pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

TraceLine::TraceLine(std::function<void(std::string)> sink, int64_t frame, std::string_view event)
    : sink_(std::move(sink)) {
  // The brace stays open until the destructor: frame 12, event spawn and Int hp 3 give
  // {"frame":12,"event":"spawn","hp":3}.
  text_ = "{\"frame\":" + std::to_string(frame) + ",\"event\":" + JsonString(event);
}

TraceLine::~TraceLine() {
  text_ += '}';
  if (sink_) sink_(std::move(text_));
}

void TraceLine::Key(std::string_view key) {
  text_ += ',';
  text_ += JsonString(key);
  text_ += ':';
}

TraceLine& TraceLine::Int(std::string_view key, int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

TraceLine& TraceLine::Number(std::string_view key, double value) {
  Key(key);
  // JSON has no NaN or infinity.
  if (!std::isfinite(value)) {
    text_ += "null";
    return *this;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  text_ += buf;
  return *this;
}

TraceLine& TraceLine::Bool(std::string_view key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

TraceLine& TraceLine::String(std::string_view key, std::string_view value) {
  Key(key);
  text_ += JsonString(value);
  return *this;
}

TraceLine& TraceLine::Raw(std::string_view key, std::string_view encoded) {
  Key(key);
  text_ += encoded;
  return *this;
}

bool Trace::Open(const std::string& file) {
  out_.open(file, std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

TraceLine Trace::Event(std::string_view name) {
  return TraceLine([this](std::string line) { Write(std::move(line)); }, frame_, name);
}

bool Trace::Close() {
  closed_ = true;
  if (out_.is_open()) {
    out_.close();
    // Closing flushes what is left, so a late write error shows only here.
    if (out_.fail()) failed_ = true;
  }
  return !failed_;
}

void Trace::Write(std::string line) {
  if (closed_) return;
  // Before the file check, so a listener works without a file.
  if (listener_) listener_(line);
  if (!out_.is_open()) return;
  out_ << line << '\n';
  out_.flush();
  if (!out_.good()) failed_ = true;
}

}  // namespace Runner
