#include "engine/io/PrefsStore.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/JsonParse.h"
#include "engine/io/PrefsBackend.h"

namespace morvane {

// Until it is opened on a storage, a store keeps its values in memory.
PrefsStore::PrefsStore() : backend_(std::make_unique<MemoryPrefsBackend>()), locked_(true) {}
PrefsStore::~PrefsStore() = default;

bool PrefsStore::Open(const std::string& path) {
  if (path.empty()) return Open(std::make_unique<MemoryPrefsBackend>());
  bool ok = Open(MakePlatformPrefsBackend(path));
  path_ = path;
  return ok;
}

bool PrefsStore::Open(std::unique_ptr<PrefsBackend> backend) {
  backend_ = std::move(backend);
  path_.clear();
  values_.clear();
  locked_ = inUse_ = dirty_ = false;
  unreadable_.clear();
  pendingCopies_.clear();
  kept_.clear();
  lastError_.clear();
  failedInARow_ = 0;
  readOk_ = false;
  const std::string where = backend_->Describe();

  std::string why;
  switch (backend_->Lock(&why)) {
    case PrefsBackend::LockResult::Held:
      locked_ = true;
      break;
    case PrefsBackend::LockResult::Busy:
      inUse_ = true;
      lastError_ = why;
      Log::Error("prefs: " + why + "; this game reads and writes nothing there");
      return false;
    case PrefsBackend::LockResult::Failed:
      // Played anyway: the record stays in memory and every save tries the folder again.
      lastError_ = why;
      Log::Warning("prefs: " + why + "; progress is kept in memory until the folder can be written");
      break;
  }

  std::string text;
  switch (backend_->Read(text, kMaxBytes, &why)) {
    case PrefsBackend::ReadResult::Missing:
      return locked_;  // a new player
    case PrefsBackend::ReadResult::Failed:
      unreadable_ = why;
      lastError_ = why;
      Log::Error("prefs: " + why + "; it is left as it is and nothing is saved in this run");
      return false;
    case PrefsBackend::ReadResult::TooLarge: {
      const bool kept = KeepAside("corrupt");
      Log::Warning("prefs: " + why + "; " + KeptText(kept) + "; starting empty");
      return false;
    }
    case PrefsBackend::ReadResult::Ok:
      break;
  }
  readOk_ = true;

  std::string parseError;
  nlohmann::json j = ParseJson(text, &parseError);
  if (j.is_discarded() || !j.is_object()) {
    if (parseError.empty()) parseError = std::string("a JSON ") + j.type_name();
    const bool kept = KeepAside("corrupt");
    Log::Warning("prefs: " + where + " is not a JSON object (" + parseError + "); " + KeptText(kept) +
                 "; starting empty");
    return false;
  }
  std::string odd;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Only strings are written; anything else was edited in by hand and is kept as its JSON text.
    if (it->is_string()) {
      values_[it.key()] = it->get<std::string>();
    } else {
      values_[it.key()] = it->dump();
      odd += (odd.empty() ? "" : ", ") + it.key() + " (a JSON " + it->type_name() + ")";
    }
  }
  if (!odd.empty()) {
    const bool kept = KeepAside("repaired");
    Log::Warning("prefs: " + where + " has values that are not strings: " + odd +
                 "; read as their JSON text; " + "the file as it was is " + KeptText(kept));
    return false;
  }
  return locked_;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Changed();
}

void PrefsStore::SetStrings(std::initializer_list<std::pair<std::string, std::string>> entries) {
  for (auto& [k, v] : entries) values_[k] = v;
  Changed();
}

void PrefsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Changed();
}

void PrefsStore::DeleteAll() {
  values_.clear();
  Changed();
}

bool PrefsStore::Save() {
  dirty_ = true;
  return Flush();
}

void PrefsStore::Changed() {
  dirty_ = true;
  Flush();
}

bool PrefsStore::KeepAside(const std::string& tag) {
  if (!backend_) return false;
  pendingCopies_.push_back(tag);
  if (!locked_) return false;
  std::string why;
  if (KeepPendingCopies(&why)) return true;
  Log::Warning("prefs: " + why + "; nothing is written until the copy is kept");
  return false;
}

std::string PrefsStore::KeptText(bool kept) const {
  return kept && !kept_.empty() ? "kept as " + kept_.back() : "a copy is kept before anything is saved";
}

bool PrefsStore::KeepPendingCopies(std::string* why) {
  while (!pendingCopies_.empty()) {
    std::string name, err;
    if (!backend_->KeepAside(pendingCopies_.front(), &name, &err)) {
      *why = "cannot keep a copy of " + backend_->Describe() + " (" + err + ")";
      return false;
    }
    if (!name.empty()) kept_.push_back(name);
    pendingCopies_.erase(pendingCopies_.begin());
  }
  return true;
}

bool PrefsStore::Flush() {
  if (!unreadable_.empty()) return Fail(unreadable_ + "; it is not written over");
  std::string why;
  if (!locked_) {
    const PrefsBackend::LockResult r = backend_->Lock(&why);
    if (r != PrefsBackend::LockResult::Held) return Fail(why);
    locked_ = true;
    inUse_ = false;
    // Whatever appeared there while we could not lock it is not ours to write over unseen.
    if (!readOk_) pendingCopies_.push_back("found");
  }
  if (!KeepPendingCopies(&why)) return Fail(why + "; nothing is written until it is");
  if (!backend_->Write(Serialize(), &why)) return Fail(why);
  if (failedInARow_ > 0) Log::Info("prefs: saved to " + backend_->Describe() + " again");
  failedInARow_ = 0;
  dirty_ = false;
  lastError_.clear();
  return true;
}

bool PrefsStore::Fail(const std::string& why) {
  dirty_ = true;
  lastError_ = why;
  const std::string line = "prefs: could not save to " +
                           (backend_ ? backend_->Describe() : std::string("?")) + ": " + why +
                           "; the changes are kept in memory and written with the next save";
  // Once per run of failures: every coin would repeat it otherwise.
  if (failedInARow_++ == 0)
    Log::Error(line);
  else
    Log::Debug(line);
  return false;
}

std::string PrefsStore::Serialize() const {
  std::string text = "{";
  bool first = true;
  for (auto& [k, v] : values_) {
    if (!first) text += ",";
    first = false;
    text += "\n  \"" + JsonEscape(k) + "\": \"" + JsonEscape(v) + "\"";
  }
  text += first ? "}\n" : "\n}\n";
  return text;
}

}  // namespace morvane
