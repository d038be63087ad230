// The asset folder is a setting the platform may change at start-up (the browser serves
// the files from its own file system): every reader follows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimatorLibrary.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

class AssetRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    oldRoot_ = Assets::Root();
    base_ = fs::temp_directory_path() / ("ht_assetroot_" + std::to_string(::getpid()));
    fs::create_directories(base_);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot_);
    AnimatorLibrary::Get().Clear();
    fs::remove_all(base_);
  }
  // A folder holding anims/<name>.xml with one state called `state`.
  std::string Folder(const std::string& folder, const std::string& name, const std::string& state) {
    const fs::path dir = base_ / folder / "anims";
    fs::create_directories(dir);
    std::ofstream(dir / (name + ".xml"))
        << "<animator><state name=\"" << state << "\" length=\"1\"/></animator>";
    return (base_ / folder).string();
  }

  std::string oldRoot_;
  fs::path base_;
};

TEST_F(AssetRootTest, AnimatorFilesAreReadFromTheCurrentRoot) {
  const std::string first = Folder("first", "Blink", "FromFirst");
  const std::string second = Folder("second", "Blink", "FromSecond");
  AnimatorLibrary& library = AnimatorLibrary::Get();

  Assets::SetRoot(first);
  EXPECT_GE(library.Load("Blink")->FindState("FromFirst"), 0);
  Assets::SetRoot(second);
  EXPECT_GE(library.Load("Blink")->FindState("FromSecond"), 0)
      << "a new root is not served from the old one's cache";
  Assets::SetRoot((base_ / "empty").string());
  EXPECT_TRUE(library.Load("Blink")->empty());
  EXPECT_TRUE(Log::Contains("anims/Blink.xml: no such animator controller"));
}

}  // namespace
}  // namespace ht
