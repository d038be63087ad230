#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

// Component type names as written in scene and template files -> factories.
// Registration is explicit (RegisterEngineComponents, RegisterGameComponents): static
// registration objects would be dropped by the linker from static libraries.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Behaviour>()>;

  static ComponentRegistry& Get();

  template <class T>
  void Register(const std::string& typeName) {
    Add(typeName, [] { return std::make_unique<T>(); });
  }
  void Add(const std::string& typeName, Factory factory);
  // nullptr for an unknown name (the loader logs it with file and line).
  std::unique_ptr<Behaviour> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory> factories_;
};

// engine/EngineComponents.cpp: every component type the engine offers to data files.
void RegisterEngineComponents();
// game/GameComponents.cpp: every game behaviour the data files may name.
void RegisterGameComponents();

}  // namespace ht
