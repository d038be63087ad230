/*
 * Builds game object trees from XML elements. After Parse has accepted the text, Read makes an
 * object from an element, either fresh or cloned from a template, applies its attributes, then
 * adds components and child objects in document order, calling itself for nested objects. Faults
 * inside a readable file are logged with their place and cost only the element or attribute
 * concerned. Attributes travel in Properties, and those nobody has read by the end are reported as
 * likely typos, so the report has to come after the reading.
 */
#include "engine/assets/ObjectReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"

namespace ht {
namespace {

constexpr const char* kObject = "Object";
constexpr const char* kInstance = "Instance";
constexpr const char* kComponent = "Component";

// Attributes the loader itself reads from a <Component>; the rest are the component's.
bool IsLoaderAttribute(const char* name) {
  return std::strcmp(name, "type") == 0 || std::strcmp(name, "enabled") == 0;
}

std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

std::string Tag(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '<';
  out += name;
  out += '>';
  return out;
}

}  // namespace

ObjectReader::ObjectReader(std::string file) : xml_(std::move(file)) {}

bool ObjectReader::Parse(std::string_view text) {
  // A returned fault means failure; an empty optional is success.
  if (const std::optional<XmlFile::Fault> fault = xml_.Parse(text)) {
    Log::Error(xml_.Describe(
        {fault->line, "not readable XML (" + fault->problem + "); nothing of it loads"}));
    return false;
  }
  return true;
}

std::string ObjectReader::Where(pugi::xml_node node) const {
  return xml_.Where(node);
}

bool ObjectReader::IsObjectElement(pugi::xml_node node) {
  return node.type() == pugi::node_element &&
         (std::strcmp(node.name(), kObject) == 0 || std::strcmp(node.name(), kInstance) == 0);
}

// Finds the name Read would give the object without building its tree: the element's own attribute
// first, even if empty, then the template root's name, then the default of a new object. An
// instance whose template cannot be loaded yields an empty name.
std::string ObjectReader::NameOf(pugi::xml_node node) const {
  if (pugi::xml_attribute name = node.attribute("name")) return name.value();
  if (std::strcmp(node.name(), kInstance) == 0) {
    if (const GameObject* t = Assets::Template(node.attribute("template").value())) return t->name;
    return {};
  }
  return GameObject().name;
}

std::unique_ptr<GameObject> ObjectReader::Read(pugi::xml_node node, bool* persistent) {
  // Set before anything can fail, so the caller gets a defined value even when null is returned.
  if (persistent) *persistent = false;
  std::unique_ptr<GameObject> object = std::strcmp(node.name(), kInstance) == 0
                                           ? ReadInstance(node)
                                           : std::make_unique<GameObject>();
  if (!object) return nullptr;

  Properties fields(Where(node));
  for (pugi::xml_attribute a : node.attributes())
    if (std::strcmp(a.name(), "template") != 0) fields.Set(a.name(), a.value());
  ApplyFields(fields, *object, persistent);
  ReportUnread(fields, Tag(node.name()));
  // Comes after the fields, and adds to whatever a template's clone already contains.
  ReadChildren(node, *object);
  return object;
}

std::unique_ptr<GameObject> ObjectReader::ReadInstance(pugi::xml_node node) {
  const std::string name = node.attribute("template").value();
  if (name.empty()) {
    Log::Error(Where(node) + ": <Instance> needs a template=\"Name\"; skipped");
    return nullptr;
  }
  const GameObject* original = Assets::Template(name);
  if (!original) {
    Log::Error(Where(node) + ": template " + Quoted(name) + " is missing or broken; skipped");
    return nullptr;
  }
  // The template is shared by all its instances, so each one gets its own copy to change.
  return original->Clone();
}

void ObjectReader::ApplyFields(const Properties& fields, GameObject& o, bool* persistent) {
  // Present fields override: an <Object> starts from the defaults, an <Instance> from its
  // template's root, and a vector written with fewer parts keeps the remaining ones.
  if (fields.Has("name")) o.name = fields.GetString("name");
  if (fields.Has("tag")) o.tag = fields.GetString("tag");
  if (fields.Has("layer")) o.layer = fields.GetInt("layer", o.layer);
  if (fields.Has("active")) o.SetActive(fields.GetBool("active", o.activeSelf()));
  Transform& t = o.transform();
  if (fields.Has("position")) t.SetLocalPosition(fields.GetVec3("position", t.localPosition()));
  if (fields.Has("rotation")) t.SetLocalRotation(fields.GetFloat("rotation", t.localRotation()));
  if (fields.Has("scale")) t.SetLocalScale(fields.GetVec3("scale", t.localScale()));
  if (fields.Has("persistent")) {
    // Read even where it has no effect, so a nested object gets the specific message below and not
    // the unread-attribute one as well. ReadChildren passes no pointer, which is how a nested
    // object is recognised.
    const bool on = fields.GetBool("persistent");
    if (persistent)
      *persistent = on;
    else if (on)
      Log::Error(fields.Where() + ": persistent=\"true\" only works on a scene's root objects");
  }
}

void ObjectReader::ReadChildren(pugi::xml_node node, GameObject& into) {
  std::vector<size_t> once;  // an instance starts with its template's components
  // Components already marked destroyed do not count, so they cannot block a new one of their
  // type.
  for (const auto& b : into.behaviours())
    if (b->OnePerObject() && !b->IsDestroyed()) once.push_back(b->typeSlot());
  // ReadComponent searches this list with lower_bound and inserts in place, so it must start out
  // sorted.
  std::sort(once.begin(), once.end());
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      Log::Error(Where(node) + ": text inside <" + node.name() + "> is ignored");
      continue;
    }
    // Comments and other non-element nodes are passed over silently.
    if (child.type() != pugi::node_element) continue;
    if (std::strcmp(child.name(), kComponent) == 0) {
      ReadComponent(child, into, once);
    } else if (IsObjectElement(child)) {
      // A null child has already been logged by ReadInstance; its siblings still load.
      if (std::unique_ptr<GameObject> c = Read(child)) into.AddChild(std::move(c));
    } else {
      Log::Error(Where(child) + ": unknown element <" + child.name() + "> in <" + node.name() +
                 ">; skipped");
    }
  }
}

// Creates the component, refuses a forbidden duplicate, and only then attaches and configures it.
// Until it is attached the local pointer owns it, so an early return frees it and leaves the
// object untouched.
void ObjectReader::ReadComponent(pugi::xml_node node, GameObject& into, std::vector<size_t>& once) {
  const std::string type = node.attribute("type").value();
  if (type.empty()) {
    Log::Error(Where(node) + ": <Component> needs a type=\"Name\"; skipped");
    return;
  }
  std::unique_ptr<Behaviour> behaviour = ComponentRegistry::Get().Create(type);
  if (!behaviour) {
    Log::Error(Where(node) + ": unknown component type " + Quoted(type) + " on object " +
               Quoted(into.name) + "; the object loads without it");
    return;
  }
  // A second canvas (or box, or picture) on one object would be laid out, walked and drawn
  // again for each copy: refused, so a repeated line cannot multiply the interface's work.
  if (behaviour->OnePerObject()) {
    // With slots 3 and 8 in the list, slot 5 lands on 8, which differs, so it is inserted before
    // it and the list stays sorted as 3, 5, 8. Slot 8 would match and be refused.
    const auto at = std::lower_bound(once.begin(), once.end(), behaviour->typeSlot());
    if (at != once.end() && *at == behaviour->typeSlot()) {
      Log::Error(Where(node) + ": a second component " + Quoted(type) + " on object " +
                 Quoted(into.name) + ", which takes one; this one is skipped");
      return;
    }
    once.insert(at, behaviour->typeSlot());
  }
  Properties loader(Where(node));
  Properties settings(Where(node));
  // Split so that the component is not handed the loader's own attributes, which would otherwise
  // turn up in its unread report.
  for (pugi::xml_attribute a : node.attributes())
    (IsLoaderAttribute(a.name()) ? loader : settings).Set(a.name(), a.value());
  loader.GetString("type");

  // Ownership moves to the object before Configure runs, so the component already has its owner
  // when it reads its settings.
  Behaviour& b = into.AddBehaviour(std::move(behaviour));
  b.Configure(settings);
  // Applied after Configure, so switching the component on or off finds its settings in place.
  // Without the attribute its enabled flag is left alone.
  if (loader.Has("enabled")) b.SetEnabled(loader.GetBool("enabled", true));
  ReportUnread(settings, "component " + Quoted(type));
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) {
      Log::Error(Where(child) + ": elements inside <Component> are ignored");
      // One message per component is enough, however many elements it contains.
      break;
    }
}

// Call it only once the consumer has read its fields; before that, valid attributes would be
// listed too.
void ObjectReader::ReportUnread(const Properties& fields, const std::string& what) {
  for (const std::string& key : fields.Unread())
    Log::Error(fields.Where() + ": " + what + " does not read attribute " + Quoted(key) +
               " (a typo?); ignored");
}

}  // namespace ht
