// Contacts and triggers: after a step the manifolds are read into touching pairs of
// colliders, diffed against the previous step into enter, stay and exit, and delivered to
// the components of both sides once Bullet is done, never from inside it.

#include <algorithm>
#include <limits>

#include "engine/physics/bullet_glue.h"

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;
using physics_detail::MakeKey;
using physics_detail::PairKey;
using physics_detail::PairState;
using physics_detail::Side;

namespace {

// A pair that touches (deepest point at separation <= 0) stays touching while its deepest
// point is within this distance; resting contacts hover around zero and must not flicker.
constexpr float kStayTolerance = 0.01f;

enum class EventKind { Enter, Stay, Exit };

struct Event {
  EventKind kind;
  PairState pair;
};

Collision MakeCollision(const PairState& p, bool forA, bool exit) {
  const Side& me = forA ? p.a : p.b;
  const Side& other = forA ? p.b : p.a;
  Collision c;
  c.collider = other.collider;
  c.rigidbody = other.body;
  c.gameObject = other.object;
  c.thisCollider = me.collider;
  c.layer = other.layer;
  c.relativeVelocity = other.velocity - me.velocity;
  if (exit) {
    Collider* oc = other.collider.Get();
    c.otherDestroyed = !oc || oc->IsDestroyed();
    return c;
  }
  c.contacts.reserve(p.points.size());
  for (const ContactPoint& cp : p.points) {
    if (forA) {
      c.contacts.push_back(cp);
    } else {
      c.contacts.push_back(
          {cp.point, -cp.normal, cp.separation, cp.otherCollider, cp.thisCollider});
    }
  }
  return c;
}

TriggerEvent MakeTrigger(const PairState& p, bool forA, bool exit) {
  const Side& me = forA ? p.a : p.b;
  const Side& other = forA ? p.b : p.a;
  TriggerEvent t;
  t.collider = other.collider;
  t.rigidbody = other.body;
  t.gameObject = other.object;
  t.thisCollider = me.collider;
  t.layer = other.layer;
  if (exit) {
    Collider* oc = other.collider.Get();
    t.otherDestroyed = !oc || oc->IsDestroyed();
  }
  return t;
}

// The objects whose components hear about one side: the collider's, and its body's when
// that is another object. Gone or inactive objects hear nothing.
template <class F>
void ForEachReceiver(const Side& side, F&& call) {
  SceneObject* objs[2] = {side.object.Get(), side.bodyObject.Get()};
  for (SceneObject* o : objs) {
    if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
    std::vector<Component*> snapshot;
    snapshot.reserve(o->components().size());
    for (const auto& c : o->components()) snapshot.push_back(c.get());
    for (Component* c : snapshot)
      if (!c->IsDestroyed() && !o->IsDestroyed()) call(*c);
  }
}

void Deliver(EventKind kind, const PairState& p) {
  for (bool forA : {true, false}) {
    const Side& me = forA ? p.a : p.b;
    if (p.trigger) {
      if (kind == EventKind::Stay) return;
      TriggerEvent t = MakeTrigger(p, forA, kind == EventKind::Exit);
      ForEachReceiver(me, [&](Component& c) {
        if (kind == EventKind::Enter)
          c.OnTriggerEnter(t);
        else
          c.OnTriggerExit(t);
      });
    } else {
      Collision col = MakeCollision(p, forA, kind == EventKind::Exit);
      ForEachReceiver(me, [&](Component& c) {
        switch (kind) {
          case EventKind::Enter:
            c.OnCollisionEnter(col);
            break;
          case EventKind::Stay:
            c.OnCollisionStay(col);
            break;
          case EventKind::Exit:
            c.OnCollisionExit(col);
            break;
        }
      });
    }
  }
}

}  // namespace

Side PhysicsWorld::Impl::SideOf(const ColliderSlot& s) const {
  Side side;
  side.collider = s.collider;
  side.object = &s.collider->gameObject();
  side.layer = s.collider->layer();
  if (s.body) {
    side.body = s.body->rb;
    if (&s.body->rb->gameObject() != &s.collider->gameObject())
      side.bodyObject = &s.body->rb->gameObject();
    side.velocity = s.body->rb->velocity();
  }
  return side;
}

void PhysicsWorld::Impl::EndPairsOf(Handle collider) {
  for (auto it = touching.begin(); it != touching.end();) {
    if (it->first.a == collider || it->first.b == collider) {
      pendingExits.push_back(std::move(it->second));
      it = touching.erase(it);
    } else {
      ++it;
    }
  }
}

void PhysicsWorld::Impl::GatherAndDeliver() {
  // Contact points of this step, grouped by collider pair in manifold order.
  std::vector<PairState> found;
  std::map<PairKey, size_t> index;
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderSlot* c0 = ColliderOf(o0, pt.m_index0);
      ColliderSlot* c1 = ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->Valid() || !c1->Valid()) continue;
      PairKey key = MakeKey(c0->handle, c1->handle);
      bool flip = !(key.a == c0->handle);
      auto [it, fresh] = index.try_emplace(key, found.size());
      if (fresh) {
        PairState st;
        st.trigger = trigger;
        st.a = SideOf(flip ? *c1 : *c0);
        st.b = SideOf(flip ? *c0 : *c1);
        st.minSeparation = std::numeric_limits<float>::infinity();
        found.push_back(std::move(st));
      }
      PairState& st = found[it->second];
      // Bullet's normal lies on object 1 and points towards object 0.
      Vec3 n01 = FromBt(pt.m_normalWorldOnB);
      Vec3 point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
      float sep = pt.getDistance();
      ContactPoint cp;
      cp.point = point;
      cp.separation = sep;
      if (!flip) {
        cp.normal = n01;
        cp.thisCollider = c0->collider;
        cp.otherCollider = c1->collider;
      } else {
        cp.normal = -n01;
        cp.thisCollider = c1->collider;
        cp.otherCollider = c0->collider;
      }
      st.points.push_back(cp);
      st.minSeparation = std::min(st.minSeparation, sep);
    }
  }

  std::vector<Event> events;
  events.reserve(pendingExits.size() + found.size());
  for (PairState& p : pendingExits) events.push_back({EventKind::Exit, std::move(p)});
  pendingExits.clear();

  // Exits come before enters, so a body that leaves one surface and meets another in the
  // same step ends up knowing the new one as its latest contact.
  std::map<PairKey, PairState> next;
  std::vector<Event> begun;
  for (PairState& st : found) {
    PairKey key = MakeKey(st.a.collider.handle(), st.b.collider.handle());
    bool was = touching.count(key) > 0;
    bool touches = was ? st.minSeparation <= kStayTolerance : st.minSeparation <= 0;
    if (!touches) continue;
    begun.push_back({was ? EventKind::Stay : EventKind::Enter, st});
    next.emplace(key, std::move(st));
  }
  for (auto& [key, st] : touching)
    if (!next.count(key)) events.push_back({EventKind::Exit, std::move(st)});
  touching = std::move(next);
  for (Event& e : begun) events.push_back(std::move(e));

  for (const Event& e : events) Deliver(e.kind, e.pair);
}

}  // namespace engine
