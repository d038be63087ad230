/*
 * Tests TextStore, which keeps preferences as one text, against a fake storage held in memory.
 * Open builds a store over a FakeSlot that points at the fixture's FakeStorage; the storage
 * outlives the store, so opening a second store on it plays the part of a page reload. Tests put a
 * text in place or switch the storage off or full, then check both what the store answers and what
 * the storage holds. Two tests use Encode and Decode directly, without a storage.
 */
#include "engine/store/TextStore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace ht {
namespace {

// localStorage as the store sees it: one text per name, which can be switched off or full.
struct FakeStorage {
  std::map<std::string, std::string> items;
  // When false, reads report the storage as unavailable and writes are refused; when only full is
  // set, reads still work.
  bool usable = true;
  bool full = false;
  // Counts successful writes, side copies made through Keep included, so 0 means that nothing at
  // all was stored.
  int writes = 0;
};

class FakeSlot final : public TextSlot {
 public:
  FakeSlot(FakeStorage& storage, std::string name) : storage_(storage), name_(std::move(name)) {}
  // A missing name still reports available, with the text left as ReadResult starts it, so the
  // store can tell a first visit from storage that is switched off.
  ReadResult Read() override {
    ReadResult r;
    r.available = storage_.usable;
    if (auto it = storage_.items.find(name_); storage_.usable && it != storage_.items.end())
      r.text = it->second;
    return r;
  }
  bool Write(const std::string& text) override { return Put(name_, text); }
  bool Keep(const std::string& suffix, const std::string& text) override {
    return Put(name_ + suffix, text);
  }

 private:
  bool Put(const std::string& name, const std::string& text) {
    if (!storage_.usable || storage_.full) return false;
    ++storage_.writes;
    storage_.items[name] = text;
    return true;
  }
  // Borrowed: the storage must outlive the slot. Tests reset it by assigning over the same object,
  // which keeps this reference good.
  FakeStorage& storage_;
  std::string name_;
};

constexpr const char* kName = "hordetap.prefs";

std::unique_ptr<TextStore> Open(FakeStorage& storage) {
  return std::make_unique<TextStore>(std::make_unique<FakeSlot>(storage, kName));
}

class TextStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // Tests look for messages and count lines in the log, so nothing may be left from an earlier
    // test.
    Log::Clear();
  }
  void TearDown() override { Log::SetEcho(true); }
  FakeStorage storage;
};

TEST_F(TextStoreTest, ValuesSurviveTheTextByteForByte) {
  // The explicit length 5 keeps the bytes after the leading zero, where a plain C string would
  // end. The lowest int is written as a subtraction because 2147483648 doesn't fit an int literal.
  TextStore::Values values{
      {"AllLevels", std::string("3#0#-1")},
      {"key with\ttab and\nnewline", std::string("back\\slash \\x41 not an escape")},
      {"", std::string()},
      {"utf8 \xc3\xa9\xe2\x80\x93", std::string("\xf0\x9f\xa7\x9f zombie")},
      {"raw bytes", std::string("\x00\x01\x7f\x80\xff", 5)},
      {"Kinta", 2147483647},
      {"low", -2147483647 - 1},
      {"zero", 0},
  };
  const std::string text = TextStore::Encode(values);
  // Separators only between fields: every line is tag, key, value.
  size_t lines = 0;
  // Eight values and the header line make 9 newlines. A newline left unescaped in a key or value
  // would add one more.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++lines;
  EXPECT_EQ(lines, values.size() + 1);
  for (const char c : text)
    EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f))
        << "byte " << int(static_cast<unsigned char>(c));
  const TextStore::Decoded decoded = TextStore::Decode(text);
  EXPECT_EQ(decoded.status, TextStore::Decoded::Status::Ok);
  EXPECT_EQ(decoded.badLines, 0u);
  EXPECT_EQ(decoded.values, values);
}

TEST_F(TextStoreTest, WhatIsSavedIsThereAfterAReload) {
  auto store = Open(storage);
  store->SetString("AllLevels", "3#0");
  store->SetInt("Kinta", 120);
  store->SetInt("gone", 1);
  store->DeleteKey("gone");
  EXPECT_TRUE(store->HasUnsavedChanges());
  store->Save();
  EXPECT_TRUE(store->LastSaveOk());
  EXPECT_FALSE(store->HasUnsavedChanges());
  // Nothing new: nothing written.
  store->Save();
  EXPECT_EQ(storage.writes, 1);

  // The first store is gone before the second opens, so the values can only come from the storage.
  store.reset();
  auto again = Open(storage);
  EXPECT_EQ(again->GetString("AllLevels"), "3#0");
  EXPECT_EQ(again->GetInt("Kinta"), 120);
  EXPECT_FALSE(again->HasKey("gone"));
  again->DeleteAll();
  again->Save();
  EXPECT_FALSE(Open(storage)->HasKey("Kinta"));
}

TEST_F(TextStoreTest, AnUnreadableSaveIsKeptAsideAndAFreshOneStarted) {
  for (const std::string& unreadable :
       {std::string("{\"AllLevels\":\"3#0\"}"), std::string(), std::string("hordetap-prefs"),
        std::string("hordetap-prefs one\n"), std::string("hordetap-prefs 0\n")}) {
    SCOPED_TRACE(unreadable.substr(0, 40));
    // Without a fresh storage, the copy kept for the previous text would still be there.
    storage = {};
    storage.items[kName] = unreadable;
    auto store = Open(storage);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(storage.items[std::string(kName) + ".unreadable"], unreadable);
    store->SetInt("Kinta", 5);
    store->Save();
    EXPECT_EQ(Open(storage)->GetInt("Kinta"), 5);
    EXPECT_TRUE(Log::Contains("kept aside"));
  }
}

TEST_F(TextStoreTest, DamagedLinesAreSkippedAndTheWholeSaveKeptAside) {
  // Four lines count as damaged: the bad number, the bad escape, the unknown tag and the one
  // without tabs. The blank line is skipped without being counted, and the good line after them is
  // still read.
  const std::string text =
      "hordetap-prefs 1\n"
      "i\tKinta\t40\n"
      "i\tbroken number\t4x\n"
      "s\tbad escape\t\\q\n"
      "q\tunknown tag\t1\n"
      "no tabs at all\n"
      "\n"
      "s\tAllLevels\t3#0\n";
  storage.items[kName] = text;
  auto store = Open(storage);
  EXPECT_EQ(store->GetInt("Kinta"), 40);
  EXPECT_EQ(store->GetString("AllLevels"), "3#0");
  EXPECT_FALSE(store->HasKey("broken number"));
  EXPECT_EQ(storage.items[std::string(kName) + ".damaged"], text);
  EXPECT_TRUE(Log::Contains("4 damaged line(s)"));
}

TEST_F(TextStoreTest, ASaveThatCannotBeSafelyReplacedIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::string text;
    bool usable;
    bool full;
  };
  const Case cases[] = {
      {"a later version's save", "hordetap-prefs 2\ni\tKinta\t9\n", true, false},
      {"storage switched off", "hordetap-prefs 1\ni\tKinta\t9\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storage = {};
    storage.items[kName] = c.text;
    storage.usable = c.usable;
    storage.full = c.full;
    auto store = Open(storage);
    // The store falls back to memory: it takes and returns values, but Save leaves the storage
    // alone.
    EXPECT_FALSE(store->IsPersistent());
    // The game still plays: values live for the visit.
    store->SetInt("Kinta", 77);
    store->Save();
    EXPECT_EQ(store->GetInt("Kinta"), 77);
    storage.usable = true;
    EXPECT_EQ(storage.items[kName], c.text);
    EXPECT_EQ(storage.writes, 0);
  }
}

TEST_F(TextStoreTest, ACopyThatDoesNotFitYetIsKeptBeforeTheSaveIsWrittenOverIt) {
  for (const std::string old : {"not ours", "hordetap-prefs 1\ni\tKinta\t9\nbroken\n"}) {
    SCOPED_TRACE(old);
    storage = {};
    storage.items[kName] = old;
    // Reading works but the side copy is refused, so at this point the old text exists only under
    // the main name.
    storage.full = true;
    auto store = Open(storage);
    // Not memory-only for good: each save tries again, and the old text waits until its
    // copy is kept.
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("Kinta", 77);
    store->Save();
    EXPECT_FALSE(store->LastSaveOk());
    EXPECT_EQ(storage.items[kName], old);
    storage.full = false;
    store->Save();
    EXPECT_TRUE(store->LastSaveOk());
    EXPECT_EQ(storage.items.size(), 2u);
    // The map is sorted and the copy's name is the main name plus a suffix, so the copy comes
    // last. That finds it whichever suffix was used, as one text is unreadable and the other only
    // damaged.
    const std::string copy = storage.items.rbegin()->second;
    EXPECT_EQ(copy, old) << "kept under " << storage.items.rbegin()->first;
    EXPECT_EQ(Open(storage)->GetInt("Kinta"), 77);
  }
}

TEST_F(TextStoreTest, ATextLongerThanAnySaveIsNotCopiedAndAFreshSaveReplacesIt) {
  // A copy the size of the storage's quota would leave no room for any later save.
  storage.items[kName] = "hordetap-prefs 1\n" + std::string(TextStore::kMaxTextBytes, 'x');
  auto store = Open(storage);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(storage.items.size(), 1u);
  EXPECT_TRUE(Log::Contains("too large"));
  store->SetInt("Kinta", 3);
  store->Save();
  EXPECT_TRUE(store->LastSaveOk());
  EXPECT_EQ(Open(storage)->GetInt("Kinta"), 3);
  // A header and a single short line remain, far below 100 bytes, so none of the old filler was
  // carried over.
  EXPECT_LT(storage.items[kName].size(), 100u);
}

TEST_F(TextStoreTest, ARefusedWriteIsTriedAgainAtTheNextSave) {
  auto store = Open(storage);
  // Filled only after opening, so the refusal comes from Save and not from the first read.
  storage.full = true;
  store->SetInt("Kinta", 10);
  store->Save();
  store->Save();
  EXPECT_FALSE(store->LastSaveOk());
  // A refused save leaves the changes marked as unsaved; otherwise the next Save would find
  // nothing to do and the value would be lost.
  EXPECT_TRUE(store->HasUnsavedChanges());
  EXPECT_EQ(Log::Lines().size(), 1u) << "the refusal is logged once, not at every save";
  storage.full = false;
  store->Save();
  EXPECT_TRUE(store->LastSaveOk());
  EXPECT_EQ(Open(storage)->GetInt("Kinta"), 10);
}

TEST_F(TextStoreTest, AHugeSaveIsReadOnlyUpToTheEntryBound) {
  std::string text = "hordetap-prefs 1\n";
  const size_t extra = 5;
  // The keys all differ, so no line replaces an earlier one. Lines past the bound are dropped and
  // counted as bad, which makes badLines exactly 5.
  for (size_t i = 0; i < TextStore::kMaxEntries + extra; ++i)
    text += "i\tk" + std::to_string(i) + "\t" + std::to_string(i) + "\n";
  const TextStore::Decoded decoded = TextStore::Decode(text);
  EXPECT_EQ(decoded.values.size(), TextStore::kMaxEntries);
  EXPECT_EQ(decoded.badLines, extra);
}

}  // namespace
}  // namespace ht
