/*
 * Maps type names to factories in one shared table, so a component can be built from its name once
 * Add has registered it.
 */
#include "engine/core/ComponentRegistry.h"

namespace ht {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(const std::string& typeName, Factory factory) {
  // Registering a name again replaces its earlier factory.
  factories_[typeName] = std::move(factory);
}

std::unique_ptr<Behaviour> ComponentRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& typeName) const {
  return factories_.count(typeName) != 0;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  // The map keeps its keys ordered, so names come out sorted.
  for (const auto& [name, f] : factories_) out.push_back(name);
  return out;
}

}  // namespace ht
