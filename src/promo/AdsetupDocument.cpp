/*
 * Reads the ad configuration from XML text into an AdsetupDocument, collecting a message for each
 * problem instead of stopping at the first bad value. read turns away text that is malformed,
 * declares a document type or has another root, and returns before parsed is set. After that the
 * local Reader looks up elements and attributes and writes its messages straight into the result's
 * problem list; a value that is missing or malformed becomes 0 or stays empty. The number parsers
 * ignore the locale and take the whole text or nothing.
 */
#include "promo/AdsetupDocument.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <pugixml.hpp>

namespace {

constexpr const char* kRoot = "OrvexGames";

// Blank text gives an empty view; the early return keeps npos out of substr, which would throw.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The number must fill the trimmed text: " 12 " gives 12, while "12px" leaves characters over and
// gives nothing, as does an int out of range. from_chars takes no leading plus, so one is removed,
// but "+-5" keeps its plus and is refused.
template <class T>
std::optional<T> parseWhole(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Reads the elements of one document; each lookup names what it could not find.
class Reader {
 public:
  Reader(const pugi::xml_document& doc, std::string_view source, std::vector<std::string>& problems)
      : doc_(doc), source_(source), problems_(problems) {}

  // The path travels with the node because an empty node could not name itself in a message.
  struct Element {
    pugi::xml_node node;
    const char* path;
  };
  Element element(const char* path) {
    pugi::xml_node node = doc_.first_element_by_path(path);
    if (!node) problem(fmt::format("no element \"{}\"", path));
    return {node, path};
  }
  std::optional<std::string> text(const Element& e, const char* attribute) {
    // element() has already reported a missing element, so its attributes fail silently: without
    // AdId_Details there is one message, not six.
    if (!e.node) return std::nullopt;
    const char* element = e.path;
    pugi::xml_attribute a = e.node.attribute(attribute);
    if (!a) {
      problem(fmt::format("element \"{}\" has no attribute \"{}\"", element, attribute));
      return std::nullopt;
    }
    return std::string(a.value());
  }
  // T picks the parser: int goes to integer, anything else to decimal. `form` only completes the
  // message.
  template <class T>
  std::optional<T> number(const Element& e, const char* attribute, const char* form) {
    const char* element = e.path;
    const auto t = text(e, attribute);
    if (!t) return std::nullopt;
    std::optional<T> v;
    if constexpr (std::is_same_v<T, int>)
      v = AdsetupDocument::integer(*t);
    else
      v = AdsetupDocument::decimal(*t);
    if (!v) problem(fmt::format("attribute \"{}\" of \"{}\" is \"{}\", not {}", attribute, element, *t, form));
    return v;
  }
  std::optional<std::vector<float>> list(const std::optional<std::string>& t, const char* element,
                                         const char* attribute) {
    // Missing text was reported when it was read, so only a malformed list adds a message here.
    if (!t) return std::nullopt;
    auto v = AdsetupDocument::levelList(*t);
    if (!v)
      problem(fmt::format("attribute \"{}\" of \"{}\" is \"{}\", not a level list of three or more numbers joined by _",
                          attribute, element, *t));
    return v;
  }
  void problem(const std::string& what) { problems_.push_back(fmt::format("{}: {}", source_, what)); }

 private:
  const pugi::xml_document& doc_;
  std::string_view source_;
  std::vector<std::string>& problems_;
};

}  // namespace

std::optional<int> AdsetupDocument::integer(std::string_view text) { return parseWhole<int>(text); }

std::optional<float> AdsetupDocument::decimal(std::string_view text) {
  auto v = parseWhole<float>(text);
  // from_chars accepts "inf" and "nan", and neither is usable as a delay or a level.
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Splits at each underscore: "3_7_12" gives 3, 7 and 12. One bad part spoils the whole list, so
// "3__12" and "3_7_" fail on their empty part, and "3_7" fails for having two numbers.
std::optional<std::vector<float>> AdsetupDocument::levelList(std::string_view text) {
  std::vector<float> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('_', start);
    const std::string_view part =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const auto n = part.empty() ? std::nullopt : decimal(part);
    if (!n) return std::nullopt;
    out.push_back(*n);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (out.size() < 3) return std::nullopt;
  return out;
}

AdsetupDocument AdsetupDocument::read(std::string_view text, std::string_view source) {
  AdsetupDocument d;
  pugi::xml_document doc;
  // The document type is parsed only to be refused: no DTD, so no entity can be declared, let alone
  // expanded (the reader itself never expands any but the five predefined ones).
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!result) {
    d.problems.push_back(fmt::format("{}: not well-formed XML ({} at byte {}); no value is read", source,
                                     result.description(), result.offset));
    return d;
  }
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_doctype) {
      d.problems.push_back(
          fmt::format("{}: a document type declaration (DTD) is not accepted; no value is read", source));
      return d;
    }
  if (!doc.child(kRoot)) {
    d.problems.push_back(fmt::format("{}: the root element is not \"{}\"; no value is read", source, kRoot));
    return d;
  }
  // From here on the document counts as parsed even if single values turn out missing; problems
  // then names them.
  d.parsed = true;
  Reader r(doc, source, d.problems);

  auto menuAd = r.element("OrvexGames/MenuAd");
  d.MenuAdImageUrl = r.text(menuAd, "MenuAdImageurl");
  d.MenuAdImageLink = r.text(menuAd, "MenuAdImgLink");
  auto exitAd = r.element("OrvexGames/ExitAd");
  d.ExitAdImageUrl = r.text(exitAd, "ExitAdImgUrl");
  d.ExitAdImageLink = r.text(exitAd, "ExitAdImgLink");
  auto ids = r.element("OrvexGames/AdId_Details");
  // Switches and the two page delays fall back to 0, while adDelay stays empty, so a caller can
  // tell an absent value from a written 0.
  d.MenuAdActive = r.number<int>(ids, "MenuAdActive", "an integer").value_or(0);
  d.AdsActive = r.number<int>(ids, "AdsActive", "an integer").value_or(0);
  d.adDelay = r.number<int>(ids, "adDelay", "an integer");
  d.LC_delay = r.number<float>(ids, "LC_Delay", "a number").value_or(0);
  d.LF_Delay = r.number<float>(ids, "LF_Delay", "a number").value_or(0);
  d.moreGamesIconsActive = r.number<int>(ids, "MoreGameIconsActive", "an integer").value_or(0);
  d.OneSignalId = r.text(r.element("OrvexGames/OneSignalId"), "onesigID");
  auto rate = r.element("OrvexGames/RateUs");
  d.RateLevelNum = r.text(rate, "RateLevelNum");
  d.RateDescriptionText = r.text(rate, "RateDescription");
  // The raw text stays in RateLevelNum even when the list made from it is refused.
  d.RateData = r.list(d.RateLevelNum, "OrvexGames/RateUs", "RateLevelNum");
  auto share = r.element("OrvexGames/ShareUs");
  d.ShareLevelNum = r.text(share, "ShareLevelNum");
  d.ShareDescriptionText = r.text(share, "ShareDescription");
  d.ShareData = r.list(d.ShareLevelNum, "OrvexGames/ShareUs", "ShareLevelNum");
  auto more = r.element("OrvexGames/MoreGames");
  d.MoreGamesImgUrl1 = r.text(more, "MoreGamesImageUrl1");
  d.MoreGamesImgUrl2 = r.text(more, "MoreGamesImageUrl2");
  d.MoreGamesImgLink1 = r.text(more, "MoreGamesImageLink1");
  d.MoreGamesImgLink2 = r.text(more, "MoreGamesImageLink2");
  auto icon1 = r.element("OrvexGames/MoreGamesIcon_1");
  d.moreGamesIconUrl_1 = r.text(icon1, "MoreGamesIcon_1_Url");
  d.moreGamesIconLink_1 = r.text(icon1, "MoreGamesIcon_1_Link");
  auto icon2 = r.element("OrvexGames/MoreGamesIcon_2");
  d.moreGamesIconUrl_2 = r.text(icon2, "MoreGamesIcon_2_Url");
  d.moreGamesIconLink_2 = r.text(icon2, "MoreGamesIcon_2_Link");
  return d;
}
