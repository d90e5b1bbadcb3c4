// A host for tests: records every call and answers from a table or a callback.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/host/Host.h"

namespace morvane {

class ScriptedHost : public Host {
 public:
  enum class Channel { Ads, Native };
  /// One outbound call as the game made it.
  struct Call {
    Channel channel;
    int code;
    std::string msg;
    bool operator==(const Call&) const = default;
  };
  /// Answers a call, or nullopt to fall back to the table.
  using Responder = std::function<std::optional<std::string>(Channel, int code, const std::string& msg)>;

  std::string InvokeAds(int code, const std::string& msg) override { return Answer(Channel::Ads, code, msg); }
  std::string InvokeNative(int code, const std::string& msg) override {
    return Answer(Channel::Native, code, msg);
  }

  /// The fixed answer to a command (any message); unknown commands answer "".
  void SetAnswer(Channel ch, int code, std::string answer) { table_[{ch, code}] = std::move(answer); }
  void SetResponder(Responder r) { responder_ = std::move(r); }

  const std::vector<Call>& calls() const { return calls_; }
  /// The calls of one command, in order.
  std::vector<Call> CallsOf(Channel ch, int code) const {
    std::vector<Call> out;
    for (auto& c : calls_)
      if (c.channel == ch && c.code == code) out.push_back(c);
    return out;
  }
  void ClearCalls() { calls_.clear(); }

  /// Queues an inbound result for the nodes named nodeName; it arrives at the start of the next frame.
  static void Queue(Scene& scene, const std::string& nodeName, const std::string& method,
                    const std::string& msg) {
    scene.PostHostMessage(nodeName, method, msg);
  }

 private:
  std::string Answer(Channel ch, int code, const std::string& msg) {
    calls_.push_back({ch, code, msg});
    if (responder_)
      if (auto a = responder_(ch, code, msg)) return *a;
    auto it = table_.find({ch, code});
    return it == table_.end() ? "" : it->second;
  }
  std::vector<Call> calls_;
  std::map<std::pair<Channel, int>, std::string> table_;
  Responder responder_;
};

}  // namespace morvane
