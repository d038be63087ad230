#include "platform/sdl/SdlUrl.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace ht {
namespace {

// The address as it may appear in the log: short, and nothing that could forge a line.
std::string Printable(const std::string& address) {
  constexpr size_t kShown = 200;
  std::string out;
  for (char c : address.substr(0, kShown))
    out += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e ? '?' : c;
  if (address.size() > kShown) out += "...";
  return out;
}

}  // namespace

bool SdlUrl::OpenURL(const std::string& address) {
  if (!IsSafeAddress(address)) {
    Log::Warn("url: refused \"" + Printable(address) + "\" (only plain https addresses open)");
    return false;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    Log::Warn("url: could not open " + address + ": " + SDL_GetError());
    return false;
  }
  Log::Info("url: opened " + address);
  return true;
}

}  // namespace ht
