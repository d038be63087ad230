#pragma once

#include <string_view>

namespace ht {

class GameObject;
class Runtime;

// The live object at "Root/Child/Grandchild": children by name under the first root of
// that name that has them; inactive objects included, objects waiting for destruction not.
// This is how reports, tests and tools name scene objects.
GameObject* FindObjectPath(const Runtime& runtime, std::string_view path);

}  // namespace ht
