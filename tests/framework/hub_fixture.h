// A live scene with the hub on a node, for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "framework/Public.h"

namespace morvane::test {

/// Records the activation hooks of the node it sits on, in order, into a shared log.
class ActivationProbe : public Component {
  MORVANE_COMPONENT(ActivationProbe)
 public:
  std::vector<std::string>* log = nullptr;
  void OnEnabled() override {
    if (log) log->push_back(node()->name() + "+");
  }
  void OnDisabled() override {
    if (log) log->push_back(node()->name() + "-");
  }
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hubNode = scene.CreateNode("Public");
    hub = hubNode->AddComponent<Public>();
    ASSERT_EQ(Public::Instance, hub);
  }

  /// Runs frames of dt seconds.
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }

  /// A node with an activation probe writing into hooks.
  Node* Probed(const std::string& name, Node* parent = nullptr) {
    Node* n = scene.CreateNode(name, parent);
    n->AddComponent<ActivationProbe>()->log = &hooks;
    return n;
  }

  Scene scene;
  Node* hubNode = nullptr;
  Public* hub = nullptr;
  std::vector<std::string> hooks;
};

}  // namespace morvane::test
