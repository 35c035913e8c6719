/*
 * Builds the data description of an animation state machine and checks it for faults. The Add
 * calls append without checking anything, so repeated names and broken references are accepted
 * while the controller is being put together. Transitions refer to states and parameters by name,
 * and Validate resolves those names over the finished data, returning every fault as text and
 * changing nothing. Attaching a behaviour is stricter: it needs its state to exist already and
 * throws if it doesn't.
 */
#include "engine/anim/animator_controller.h"

#include <set>
#include <stdexcept>

namespace engine {

// Leaves the default values to the parameter struct's own initializers. Returning the controller
// lets calls be chained.
AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
  parameters_.push_back({.name = std::move(name), .type = type});
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool def) {
  parameters_.push_back(
      {.name = std::move(name), .type = AnimatorParameterType::Bool, .defaultBool = def});
  return *this;
}

AnimatorController& AnimatorController::AddInt(std::string name, int def) {
  parameters_.push_back(
      {.name = std::move(name), .type = AnimatorParameterType::Int, .defaultInt = def});
  return *this;
}

AnimatorController& AnimatorController::AddFloat(std::string name, float def) {
  parameters_.push_back(
      {.name = std::move(name), .type = AnimatorParameterType::Float, .defaultFloat = def});
  return *this;
}

// Returns the stored layer rather than the argument, so edits through the reference change the
// controller.
AnimatorLayer& AnimatorController::AddLayer(AnimatorLayer layer) {
  layers_.push_back(std::move(layer));
  return layers_.back();
}

// The lowest index wins when names repeat. The -1 for an unknown name can go straight to
// FindState, which answers null for it.
int AnimatorController::LayerIndex(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == name) return static_cast<int>(i);
  return -1;
}

AnimatorState* AnimatorController::FindState(int layerIndex, std::string_view name) {
  if (layerIndex < 0 || layerIndex >= static_cast<int>(layers_.size())) return nullptr;
  for (auto& s : layers_[static_cast<size_t>(layerIndex)].states)
    if (s.name == name) return &s;
  return nullptr;
}

void AnimatorController::AttachBehaviour(int layerIndex, std::string_view state,
                                         BehaviourFactory factory) {
  AnimatorState* s = FindState(layerIndex, state);
  // Null covers both a bad layer index and an unknown state name, so the message reports both
  // values.
  if (!s)
    throw std::invalid_argument("animator controller '" + name_ + "': no state '" +
                                std::string(state) + "' in layer " + std::to_string(layerIndex) +
                                " to attach a behaviour to");
  s->behaviours.push_back(std::move(factory));
}

std::vector<std::string> AnimatorController::Validate() const {
  std::vector<std::string> errors;
  // `where` is appended straight after the controller's name, so it is empty for controller-wide
  // faults and otherwise starts with a comma.
  auto err = [&](const std::string& where, const std::string& what) {
    errors.push_back("animator controller '" + name_ + "'" + where + ": " + what);
  };
  std::set<std::string> names;
  // Each repeat after the first adds an error: a name declared three times gives two.
  for (const auto& p : parameters_)
    if (!names.insert(p.name).second) err("", "parameter '" + p.name + "' is declared twice");
  if (layers_.empty()) err("", "no layers");
  for (const auto& layer : layers_) {
    std::string where = ", layer '" + layer.name + "'";
    std::set<std::string> states;
    for (const auto& s : layer.states)
      if (!states.insert(s.name).second) err(where, "state '" + s.name + "' is declared twice");
    if (layer.states.empty()) err(where, "no states");
    // An empty entry name is allowed and skips this check.
    if (!layer.entry.empty() && !states.count(layer.entry))
      err(where, "entry state '" + layer.entry + "' does not exist");
    for (size_t i = 0; i < layer.transitions.size(); ++i) {
      const auto& t = layer.transitions[i];
      // An empty source means any state, so it is shown as "Any" and not looked up.
      std::string tw = where + ", transition " + std::to_string(i) + " (" +
                       (t.from.empty() ? "Any" : t.from) + " -> " + t.to + ")";
      if (!t.from.empty() && !states.count(t.from))
        err(tw, "source state '" + t.from + "' does not exist");
      if (!states.count(t.to)) err(tw, "destination state '" + t.to + "' does not exist");
      if (t.conditions.empty() && !t.hasExitTime)
        err(tw, "has neither conditions nor an exit time");
      if (t.duration < 0) err(tw, "negative duration");
      for (const auto& c : t.conditions) {
        const AnimatorParameter* p = nullptr;
        for (const auto& q : parameters_)
          if (q.name == c.parameter) p = &q;
        if (!p) {
          err(tw, "condition on unknown parameter '" + c.parameter + "'");
          // Without a parameter there is no type to check the mode against.
          continue;
        }
        bool truth = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        bool ok = true;
        // IfNot, for example, passes for a Bool but fails for a Trigger, an Int or a Float.
        switch (p->type) {
          case AnimatorParameterType::Trigger:
            ok = c.mode == ConditionMode::If;
            break;
          case AnimatorParameterType::Bool:
            ok = truth;
            break;
          case AnimatorParameterType::Int:
            ok = !truth;
            break;
          case AnimatorParameterType::Float:
            ok = c.mode == ConditionMode::Greater || c.mode == ConditionMode::Less;
            break;
        }
        if (!ok) err(tw, "condition mode does not fit parameter '" + c.parameter + "'");
      }
    }
  }
  return errors;
}

}  // namespace engine
