/*
 * Reads a driver image by offering its bytes to each known format in turn and letting the first
 * that matches fill an ImageFacts. The export names are then sorted and their duplicates dropped.
 * ExportNames caps how many names and bytes a format reader may store, and marks the facts when it
 * refuses one. Describe turns the facts into a short phrase, or into a "neither … nor …" list of
 * every format when none matched.
 */
#include "binary_image.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "elf_format.h"
#include "image_formats.h"

namespace quorvel::check {

namespace {

// Every format the checker reads, tried in this order.
const ImageFormat* const kFormats[] = {&kElfFormat, &kPeFormat};

}  // namespace

bool ExportNames::Add(std::string name) {
  // Subtracting rather than adding keeps the test from wrapping: bytes_ never exceeds the limit,
  // so the difference cannot underflow.
  if (facts_.exports.size() >= kMostExportNames || name.size() > kMostExportNameBytes - bytes_) {
    facts_.names_left_unread = true;
    return false;
  }
  bytes_ += name.size();
  facts_.exports.push_back(std::move(name));
  return true;
}

ImageFacts ReadImage(std::span<const std::uint8_t> file) {
  ImageFacts facts;
  // The first match wins. If none matches, facts.format stays nullptr and the facts stay empty.
  const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [&](const ImageFormat* f) { return f->matches(file); });
  if (format != std::end(kFormats)) (*format)->read(file, facts);
  // Sorting comes first because std::unique drops only adjacent duplicates.
  std::sort(facts.exports.begin(), facts.exports.end());
  facts.exports.erase(std::unique(facts.exports.begin(), facts.exports.end()), facts.exports.end());
  return facts;
}

std::string Describe(const ImageFacts& facts) {
  if (!facts.format) {
    // "neither an ELF nor a PE file", with every format named.
    std::string text = "neither ";
    for (size_t i = 0; i < std::size(kFormats); ++i) {
      // With two formats, index 1 is the last one, which gives "neither an ELF nor a PE file".
      if (i > 0) text += i + 1 == std::size(kFormats) ? " nor " : ", ";
      text += kFormats[i]->article;
    }
    return text + " file";
  }
  std::string text = facts.format->name;
  if (facts.bits) text += " " + std::to_string(facts.bits) + "-bit";
  if (facts.machine) {
    const char* name = facts.format->machine_name(facts.machine);
    text += " " + (name ? std::string(name) : "machine " + std::to_string(facts.machine));
  }
  text += " ";
  text += facts.library ? facts.format->library_word : facts.format->program_word;
  return text;
}

}  // namespace quorvel::check
