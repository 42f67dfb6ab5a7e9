/*
 * Parses JSON text into a document and enforces the nesting limit during the parse itself. The
 * library's SAX parser reports each event to a builder, which updates its record of the open
 * arrays and objects and then forwards the event to the library's DOM builder, which fills the
 * result. A handler that returns false stops the parse, so nothing past the limit is built. The
 * same record supplies the path quoted in the depth message.
 */
#include "platform/core/JsonDocument.h"

#include <vector>

namespace ns {

namespace {

using nlohmann::json;

// Builds the document as the library's own parser does, counting how deep it nests and where.
class DepthLimitedBuilder {
 public:
  DepthLimitedBuilder(json& out, int maxDepth) : dom_(out, false), maxDepth_(maxDepth) {}

  bool null() { return value() && dom_.null(); }
  bool boolean(bool v) { return value() && dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return value() && dom_.number_float(v, s); }
  bool string(json::string_t& v) { return value() && dom_.string(v); }
  bool binary(json::binary_t& v) { return value() && dom_.binary(v); }
  bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
  bool key(json::string_t& k) {
    path_.back().key = k;
    return dom_.key(k);
  }
  bool end_object() { return close() && dom_.end_object(); }
  bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
  bool end_array() { return close() && dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    syntax_ = "not valid JSON at byte " + std::to_string(position);
    // Id 406 is the library's out-of-range error for a number that overflows a double, such as
    // 1e999.
    if (e.id == 406) syntax_ += " (a number too large)";
    return false;
  }

  const std::string& problem() const { return tooDeep_.empty() ? syntax_ : tooDeep_; }

 private:
  struct Level {
    bool array;
    long index = -1;
    std::string key;
  };
  bool value() {
    // Only array elements move an index; it starts at -1, so the first element becomes [0].
    if (!path_.empty() && path_.back().array) ++path_.back().index;
    return true;
  }
  bool open(bool array) {
    // Counts the element before the check so the message names the refused one: with maxDepth 2,
    // [[0],[[1]]] fails at [1][0].
    value();
    if (static_cast<int>(path_.size()) >= maxDepth_) {
      tooDeep_ = "nested deeper than " + std::to_string(maxDepth_) + " levels at " + where();
      return false;
    }
    path_.push_back({array, -1, {}});
    return true;
  }
  bool close() {
    path_.pop_back();
    return true;
  }
  std::string segment(const Level& l) const { return l.array ? "[" + std::to_string(l.index) + "]" : "." + l.key; }
  // The path to the value being opened, shortened in the middle when long.
  std::string where() const {
    std::string s;
    const std::size_t n = path_.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Beyond ten levels only the first four and last four are kept: with 64 open, levels 4 to 59
      // become one "...".
      if (n > 10 && i >= 4 && i < n - 4) {
        if (i == 4) s += "...";
        continue;
      }
      const std::string seg = segment(path_[i]);
      // No dot right after the start or the gap.
      s += (s.empty() || s.ends_with("...")) && seg.front() == '.' ? seg.substr(1) : seg;
    }
    return s.empty() ? "the top level" : s;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int maxDepth_;
  std::vector<Level> path_;
  std::string tooDeep_;
  std::string syntax_;
};

}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth, std::string& error) {
  json doc;
  DepthLimitedBuilder builder(doc, maxDepth);
  if (json::sax_parse(text, &builder) && builder.problem().empty()) return doc;
  // The caller's string is written only on failure; a successful parse leaves it as it was.
  error = builder.problem().empty() ? "not valid JSON" : builder.problem();
  return std::nullopt;
}

}  // namespace ns
