// The store file: whatever bytes lie at the save's path, opening never fails and never
// destroys them. A file that is not ours is moved aside byte for byte; a file we can use
// loads, takes a new value, and a second opening finds everything the first one held.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/store/SqliteStore.h"
#include "fuzz/FuzzSupport.h"

using namespace ht;
namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("ht-fuzz-store-" + std::to_string(getpid()));
  }();
  return folder;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

size_t Bytes(const StoredValue& value) {
  if (const std::string* text = std::get_if<std::string>(&value)) return text->size();
  return sizeof(int);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  fs::create_directories(Folder());
  const fs::path file = Folder() / "prefs.db";
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));

  std::map<std::string, StoredValue> held;
  bool persistent = false;
  {
    SqliteStore store(file.string());
    persistent = store.IsPersistent();
    // Values come out of the file's bytes; none may be larger than the file.
    size_t loaded = 0;
    for (const char* key : {"AllLevels", "Kinta", "Tutorial", "fuzz"})
      if (const StoredValue* v = store.Find(key)) loaded += Bytes(*v);
    HT_FUZZ_CHECK(loaded <= size + 64,
                  std::to_string(loaded) + " bytes loaded from " + std::to_string(size));
    if (persistent) {
      store.SetInt("fuzzProbe", 7);
      store.Save();
      HT_FUZZ_CHECK(store.LastSaveOk(), "a usable store could not save");
      for (const char* key : {"AllLevels", "Kinta", "Tutorial", "fuzz", "fuzzProbe"})
        if (const StoredValue* v = store.Find(key)) held[key] = *v;
    }
  }

  // Whatever was not ours still exists, whole, beside the save.
  bool movedAside = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.db.corrupt-", 0) != 0 || name.find("-journal") != std::string::npos)
      continue;
    movedAside = true;
    HT_FUZZ_CHECK(ReadAll(entry.path()) == bytes, "a moved-aside file lost bytes");
  }
  if (!persistent && !movedAside)
    HT_FUZZ_CHECK(ReadAll(file) == bytes, "a save left alone was changed");

  if (persistent) {
    SqliteStore again(file.string());
    HT_FUZZ_CHECK(again.IsPersistent(), "a store we saved into is unusable when reopened");
    for (const auto& [key, value] : held) {
      const StoredValue* now = again.Find(key);
      HT_FUZZ_CHECK(now && *now == value, "value of \"" + key + "\" lost across a reopening");
    }
  }
  fuzz::CheckLogAndClear(size);
  return 0;
}
