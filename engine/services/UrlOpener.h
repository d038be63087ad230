#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ht {

// Opening an address in the browser or the store app (rating, the maker's page, the
// privacy policy). The platform registers one with Runtime::SetService<UrlOpener>.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the address was handed on; refused addresses are logged and return false.
  virtual bool OpenURL(const std::string& address) = 0;

  // What may leave the game: https only, a plain host name (letters, digits, dots and
  // dashes, an optional port of 1 to 65535), and a path, query and fragment of letters,
  // digits and "-._~/?#=&%+:@," only, with "%" followed by two hex digits. Addresses are the
  // game's own settings, but a handler on the other side may be a command line: nothing a
  // shell gives a meaning to ($, quotes, ;, parentheses, *, !, spaces, controls) gets through.
  static bool IsSafeAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    constexpr size_t kMaxLength = 2048;
    constexpr std::string_view kPathChars = "-._~/?#=&%+:@,";
    if (address.size() > kMaxLength || !address.starts_with(kScheme)) return false;
    const std::string_view rest = address.substr(kScheme.size());
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, hostEnd);
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
      if (!IsAsciiAlnum(c) && c != '.' && c != '-') return false;
    if (colon != std::string_view::npos) {
      const std::string_view port = authority.substr(colon + 1);
      if (port.empty() || port.size() > 5) return false;
      long number = 0;
      for (char c : port) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
      }
      if (number < 1 || number > 65535) return false;
    }
    if (hostEnd == std::string_view::npos) return true;
    const std::string_view tail = rest.substr(hostEnd);
    for (size_t i = 0; i < tail.size(); ++i) {
      const char c = tail[i];
      if (c == '%') {
        if (i + 2 >= tail.size() || !IsHexDigit(tail[i + 1]) || !IsHexDigit(tail[i + 2]))
          return false;
        i += 2;
        continue;
      }
      if (!IsAsciiAlnum(c) && kPathChars.find(c) == std::string_view::npos) return false;
    }
    return true;
  }

 private:
  static bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
};

// Keeps the addresses it is asked to open (tests, headless runs); refuses what the real
// one refuses.
class RecordingUrlOpener final : public UrlOpener {
 public:
  bool OpenURL(const std::string& address) override {
    if (!IsSafeAddress(address)) {
      refused.push_back(address);
      return false;
    }
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
  std::vector<std::string> refused;
};

}  // namespace ht
