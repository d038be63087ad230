#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace ht {

// The settings of one component as written in a scene or template file: name -> text.
// Getters parse on demand; a value that does not parse is logged with `where` and the
// default is used, so a typo in a data file never stops the game.
class Properties {
 public:
  Properties() = default;
  explicit Properties(std::string where) : where_(std::move(where)) {}

  void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  const std::map<std::string, std::string>& All() const { return values_; }
  const std::string& Where() const { return where_; }

  std::string GetString(const std::string& key, const std::string& def = "") const;
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  bool GetBool(const std::string& key, bool def = false) const;
  // "x y" or "x y z"; missing parts keep the default's.
  Vec2 GetVec2(const std::string& key, Vec2 def = {}) const;
  Vec3 GetVec3(const std::string& key, Vec3 def = {}) const;
  // "#rrggbb", "#rrggbbaa" or "r g b [a]" in 0..1.
  Color GetColor(const std::string& key, Color def = Color::White()) const;
  // Whitespace- or comma-separated floats.
  std::vector<float> GetFloats(const std::string& key) const;

  // Keys a component did not read: the loader logs them as likely typos.
  std::vector<std::string> Unread() const;

 private:
  const std::string* Find(const std::string& key) const;
  void Bad(const std::string& key, const std::string& value, const char* expected) const;

  std::string where_;
  std::map<std::string, std::string> values_;
  mutable std::map<std::string, bool> read_;
};

// Locale-independent number parsing shared by every loader: the whole text must be a number.
bool ParseFloat(const std::string& text, float& out);
bool ParseInt(const std::string& text, int& out);

}  // namespace ht
